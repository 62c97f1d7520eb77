// One high-score row of the earlier version's save.
#pragma once

#include <cstdint>
#include <string>

#include "util/JsonSerializer.hpp"

class ScoreItemModel {
 public:
  std::int32_t highestScore = 0;
  std::int32_t highestStar = 0;
  std::int32_t highestCrown = 0;
  std::string itemName;  // the song id as decimal text
};
TILES_JSON_RECORD(ScoreItemModel, highestScore, highestStar, highestCrown, itemName);
