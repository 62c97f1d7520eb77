// The arranger: makes the five difficulty bands of a song from its music (melody, chords, held
// notes, its own pulse), for the content tool's note files and for any MIDI file the game is
// given.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Band note files use one tempo: 480 ticks per quarter at 500000 µs, so a tick is 1/960 s.
constexpr int kChartDivision = 480;
constexpr std::uint32_t kChartTempo = 500000;
constexpr double kTicksPerSecond = 960.0;
// The game reads a note of 86 ticks or less as a short tile.
constexpr std::uint32_t kShortTicks = 60;
constexpr std::uint32_t kLongMarginTicks = 10;  // a long tile ends this much before the next
// Positions in music units: this many to a quarter note, whatever the tempo.
constexpr int kBandUnitsPerQuarter = 480;

struct BandRange {
  const char* name;
  int low;
  int high;
};
// Pitch bands in the order SuperEasy, Easy, Normal, Advanced, SuperHard.
extern const std::array<BandRange, 5> kBands;
constexpr int kAdvanced = 3;

// One sounding note of the music.
struct BandNote {
  double start = 0;    // audio seconds
  double game = 0;     // note-time seconds of the start (equal to start without segment speeds)
  double endGame = 0;  // note-time seconds of the sounding end
  long long unit = 0;  // position in music units from the song start
  int pitch = 60;
  bool melody = false;
};

struct BandSource {
  std::vector<BandNote> notes;        // sorted by start, then pitch from high to low
  std::vector<double> segmentStarts;  // audio second where each segment's music starts
};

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

// Derives the five bands. Advanced is the melody at its main pulse, each easier band thins the
// next harder one by note values (eighths, quarters, halves) and seconds, SuperHard takes every
// voice; melody chords pair in Normal and Advanced, both hands together in SuperHard, when
// `allowPairs`. An empty source gives empty bands.
Chart BuildChart(const BandSource& source, bool allowPairs);
