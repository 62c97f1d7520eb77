// The one rule of what a finished run leaves as a song's best: score, stars and crowns.
#pragma once

#include <cstdint>

#include "player/PlayerSongModel.hpp"

class SongBest {
 public:
  PlayerSongModel best;
  bool changed = false;  // the best differs from the one before (a first run always does)

  // `before` with id < 0 is a song never finished. A higher score replaces the score; more
  // crowns replace the star count too, even with fewer stars; crowns only ever grow.
  static SongBest After(const PlayerSongModel& before, std::int32_t songId, std::int32_t crown,
                        std::int32_t star, std::int32_t score);
};
