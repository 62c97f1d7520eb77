// The run's random numbers (columns, the start tile's place, auto-play ratings). Seeding makes a
// run repeatable: Seed(n) seeds this generator and the level generator's column picker.
#pragma once

#include <cstdint>
#include <random>

#include "host/core/Singleton.hpp"

class GameRandom : public host::Singleton<GameRandom> {
 public:
  // Uniform integer in [minInclusive, maxExclusive).
  static int Range(int minInclusive, int maxExclusive);
  // Seeds the board's generator with `seed` and the level generator's with a value made from
  // it, so the same seed gives the same level, the same columns and the same ratings. Call it
  // before the level is made and the board is built. Until seeded (and after a process reset)
  // both start from the clock.
  static void Seed(std::uint64_t seed);

  std::mt19937 engine{std::random_device{}()};

 private:
  friend class host::Singleton<GameRandom>;
  GameRandom() = default;
};
