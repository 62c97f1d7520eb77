// The pack's table and record files: catalogue, user levels, quests, configuration, versions,
// localisation and flag icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CatalogueRow {
  int id = 0;
  std::string songName;
  std::string storeID;
  std::string author;
  int levelUnlock = 1;
  int priceRuby = 0;
  int songLoop = 1;
  double versionNoteData = 1;
  double versionAudioFile = 1;
  std::string urlNoteData;
  std::string urlAudioFile;
  double gameSpeedBegin = 1.0;
  double gameSpeedIncrease = 0.3;
  std::vector<double> clip;
  std::vector<double> speed;
  int beginDistanceBySecond = 0;
  int addExtraDistance = 0;
  std::string typeSong = "NORMAL";
  int category = 1;
};

// Tab-separated catalogue text: a header line, then one 19-cell row per song.
std::string CatalogueText(const std::vector<CatalogueRow>& rows);

// User-level table: `levels` rows, experience needs rising smoothly, the top level marked by 0.
std::string UserLevelText(int levels, const std::vector<CatalogueRow>& songs);

// Checks a hand-written tab-separated table (header skipped, comments allowed) for the cell
// count of every row; returns the text with "\n" line ends, or an error.
bool NormaliseTable(const std::string& text, size_t cells, std::string* out, std::string* error);

// Checks the localisation table (CSV, first row "KEY,<language>,...") and returns it with "\n"
// line ends: every row has a cell per language, keys are unique and no text is empty.
bool NormaliseLocalisation(const std::string& text, std::string* out, std::string* error);

// A small PNG (RGB, uncompressed deflate blocks) of a flag made of stripes.
std::vector<std::uint8_t> FlagPng(const std::string& language);
