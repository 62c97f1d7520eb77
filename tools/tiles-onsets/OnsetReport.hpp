// What tiles-onsets reports about a song's analysed level: its tiles and a summary, text or JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Types.hpp"
#include "song/Types.hpp"

struct OnsetSummary {
  std::string file;
  OnsetMethod method = OnsetMethod::Spectral;
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0.0;
  int tiles = 0;
  int shortTiles = 0;
  int longTiles = 0;
  float firstTime = 0.0f;
  float lastTime = 0.0f;
  float tilesPerSecond = 0.0f;  // over the song's length
  std::optional<float> shortestGap;
  std::optional<float> longestGap;
  double decodeMs = 0.0;
  double analysisMs = 0.0;
};

OnsetSummary Summarise(const std::vector<TileData>& tiles, OnsetSummary base);

nlohmann::json TileJson(const TileData& tile);
nlohmann::json SummaryJson(const OnsetSummary& summary);
std::string TextReport(const std::vector<TileData>& tiles, const OnsetSummary& summary);
