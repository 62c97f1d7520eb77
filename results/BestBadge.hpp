// Which badge a finished run's score earns against the best it had before.
#pragma once

#include <cstdint>

enum class BestBadge : std::uint8_t {
  None,       // below the best, or no points at all
  HighScore,  // equal to the best (a best that is more than 0)
  NewBest,    // above the best, and more than 0
};

// `previousBest` is 0 when the song has no best yet.
BestBadge BestBadgeFor(int previousBest, int score);
