// The five difficulty charts of a song, derived from its arrangement, and the note file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "song/BandArranger.hpp"
#include "tools/build-content/Arrangement.hpp"

// Derives the charts; songs whose ids never pair simultaneous notes get no pairs.
Chart BuildChart(const Arrangement& arr, bool allowPairs);

// The note file: a conductor track (tempo, time signature) and one track per band.
std::vector<std::uint8_t> WriteChartMidi(const Chart& chart, int beatsPerBar, int beatUnit,
                                         const std::string& title);

// Replays the game's tile rules on one band (note-off order, 5 ms pairing, occupancy of
// 0.1 s or the long length, look-back of two tiles) and returns the number of rows kept.
int SimulateGeneratorRows(const BandChart& band, bool allowPairs);
