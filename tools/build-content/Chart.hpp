// The five difficulty charts of a song, derived from its arrangement, and the note file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/build-content/Arrangement.hpp"

// Note files use one tempo: 480 ticks per quarter at 500000 µs, so a tick is 1/960 s.
constexpr int kChartDivision = 480;
constexpr std::uint32_t kChartTempo = 500000;
constexpr double kTicksPerSecond = 960.0;
// The game reads a note of 86 ticks or less as a short tile.
constexpr std::uint32_t kShortTicks = 60;
constexpr std::uint32_t kLongMarginTicks = 10;  // a long tile ends this much before the next

struct BandRange {
  const char* name;
  int low;
  int high;
};
// Pitch bands in the order SuperEasy, Easy, Normal, Advanced, SuperHard.
extern const std::array<BandRange, 5> kBands;
constexpr int kAdvanced = 3;

struct ChartNote {
  std::uint32_t tick = 0;
  std::uint32_t length = 0;
  int pitch = 0;
  bool pairPartner = false;  // the second note of a paired row
};

struct BandChart {
  std::vector<ChartNote> notes;
  int rows = 0;  // tiles the game will make (a pair is one row)
  int longRows = 0;
  int pairRows = 0;
  std::vector<std::uint32_t> rowTicks;  // start tick of each row
};

struct Chart {
  std::array<BandChart, 5> bands;
  float minGapAdvanced = 0;      // note-time seconds between the closest advanced rows
  float typicalGapAdvanced = 0;  // the most common gap
  int distancePerSecond = 0;     // beginDistanceBySecond
  int leadInDistance = 0;        // addExtraDistance
};

// Derives the charts; songs whose ids never pair simultaneous notes get no pairs.
Chart BuildChart(const Arrangement& arr, bool allowPairs);

// The note file: a conductor track (tempo, time signature) and one track per band.
std::vector<std::uint8_t> WriteChartMidi(const Chart& chart, int beatsPerBar, int beatUnit,
                                         const std::string& title);

// Replays the game's tile rules on one band (note-off order, 5 ms pairing, occupancy of
// 0.1 s or the long length, look-back of two tiles) and returns the number of rows kept.
int SimulateGeneratorRows(const BandChart& band, bool allowPairs);
