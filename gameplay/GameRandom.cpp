// One generator for the board, seeded from the system unless a test seeds it.
#include "gameplay/GameRandom.hpp"

namespace GameRandom {
namespace {
std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}
}  // namespace

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Engine());
}

void Seed(std::uint32_t seed) {
  Engine().seed(seed);
}
}  // namespace GameRandom
