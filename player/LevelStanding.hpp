// A player's level and the experience still missing to the next, and the one rule that moves
// them on with experience against the user-level table.
#pragma once

#include <cstdint>
#include <vector>

#include "util/Result.hpp"

class ConfigUserLevel;

class LevelStanding {
 public:
  std::int32_t level = 1;
  std::int32_t expNextLevel = 0;      // experience still missing to reach level + 1
  std::vector<std::int32_t> reached;  // levels reached on the way, in order

  // The standing after `exp` (0 or more) more experience. The top level keeps a count-down of
  // 0. Fails with the reason when the table is missing or lacks a level it needs.
  static Result<LevelStanding> AfterExperience(std::int32_t level, std::int32_t expNextLevel,
                                               std::int32_t exp, const ConfigUserLevel* table);
};
