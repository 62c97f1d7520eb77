// One best score per challenge mode (the player's own, or the world's), stored as JSON.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/JsonSerializer.hpp"

class ChallengeBestScore {
 public:
  std::int32_t beginner = 0;
  std::int32_t skilled = 0;
  std::int32_t master = 0;

  // "beginner" and "skilled" by name; every other name is the master score.
  std::int32_t GetScoreByName(std::string_view name) const;
  void SetScoreByName(std::string_view name, std::int32_t score);
  // Game-mode values 1 and 2; every other value is the master score.
  std::int32_t GetBestScoreByType(int type) const;
  void SetScoreByType(int type, std::int32_t score);
  bool IsNewBestScore(int type, std::int32_t score) const;
  // The score of a game mode as GetBestScoreByType picks it, to read or write in place.
  std::int32_t& ForMode(int mode) { return mode == 1 ? beginner : mode == 2 ? skilled : master; }
};
TILES_JSON_RECORD(ChallengeBestScore, beginner, skilled, master);

using ChallengeWorldBestScore = ChallengeBestScore;
