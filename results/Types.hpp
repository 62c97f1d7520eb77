// Records of the result screens: the best challenge scores kept in the settings store.
#pragma once

#include <cstdint>

#include "util/JsonSerializer.hpp"

// One best score per challenge mode, stored as JSON under "CHALLENGE_MYSCORE".
struct ChallengeBestScore {
  std::int32_t beginner = 0;
  std::int32_t skilled = 0;
  std::int32_t master = 0;

  // Mode 1 is beginner, 2 skilled, anything else master.
  std::int32_t& ForMode(int mode) { return mode == 1 ? beginner : mode == 2 ? skilled : master; }
};
TILES_JSON_RECORD(ChallengeBestScore, beginner, skilled, master);
