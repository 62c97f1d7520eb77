// The board's random numbers (columns, auto-play ratings); tests seed it for repeatable runs.
#pragma once

#include <cstdint>
#include <random>

namespace GameRandom {
// Uniform integer in [minInclusive, maxExclusive).
int Range(int minInclusive, int maxExclusive);
void Seed(std::uint32_t seed);
}  // namespace GameRandom
