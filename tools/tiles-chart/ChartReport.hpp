// What tiles-chart reports about a level: its tiles and a summary, as text or JSON.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "song/SongSegments.hpp"
#include "song/Types.hpp"

struct ChartSummary {
  Difficulty difficulty = Difficulty::Advanced;
  int tiles = 0;
  std::array<int, 6> tilesPerType{};  // by NoteDataType
  std::array<int, 5> tilesPerBand{};  // the level each band would give
  std::vector<int> tilesPerSegment;   // by indexTrack - 1
  float firstTime = 0.0f;
  float lastTime = 0.0f;
  float tilesPerSecond = 0.0f;       // over first tile start .. last tile end
  std::optional<float> shortestGap;  // between consecutive tile starts
  std::optional<float> longestGap;
};

ChartSummary Summarise(const std::vector<NoteData>& tiles, Difficulty difficulty,
                       const std::array<int, 5>& tilesPerBand, const SongSegments& segments);

nlohmann::json TileJson(const NoteData& tile);
nlohmann::json SummaryJson(const ChartSummary& summary, const SongSegments& segments);

std::string TextReport(const std::vector<NoteData>& tiles, const ChartSummary& summary,
                       const SongSegments& segments);
