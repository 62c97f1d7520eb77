// The run's generator; a process reset makes a fresh, unseeded one.
#include "gameplay/GameRandom.hpp"

#include "song/MidiNoteGenerator.hpp"

int GameRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Instance().engine);
}

void GameRandom::Seed(std::uint64_t seed) {
  // Seeds below 2^32 seed the generator with themselves.
  Instance().engine.seed(static_cast<std::uint32_t>(seed ^ (seed >> 32)));
  // A different stream for the level, still fixed by the same seed.
  MidiNoteGenerator::SeedRandom(static_cast<std::uint32_t>((seed * 0x9E3779B97F4A7C15ull) >> 32));
}
