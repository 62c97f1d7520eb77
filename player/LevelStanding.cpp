// Level-ups from experience, as a rule over numbers and the level table.
#include "player/LevelStanding.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "startup/ConfigUserLevel.hpp"

Result<LevelStanding> LevelStanding::AfterExperience(std::int32_t level, std::int32_t expNextLevel,
                                                     std::int32_t exp,
                                                     const ConfigUserLevel* table) {
  if (table == nullptr) return Result<LevelStanding>::Fail("the user-level table is not loaded");
  std::string error;
  // The experience from `at` to the next level; none when the table lacks the row.
  auto need = [table, &error](std::int32_t at) -> std::optional<std::int32_t> {
    const ConfigUserLevel::RecordPtr row = table->GetConfigUserByLevel(at, &error);
    if (!row) {
      if (error.empty()) error = "no row for level " + std::to_string(at);
      return std::nullopt;
    }
    return row->expNextToLevelUp;
  };
  LevelStanding out;
  out.level = level;
  out.expNextLevel = expNextLevel;
  const std::optional<std::int32_t> here = need(level);
  if (!here) return Result<LevelStanding>::Fail(error);
  if (*here <= 0) return Result<LevelStanding>::Ok(out);
  // A new player's count-down starts with the first level's need.
  if (out.expNextLevel == 0 && out.level == 1) out.expNextLevel = *here;
  out.expNextLevel = std::min(out.expNextLevel, *here);
  if (out.expNextLevel == 0) {
    const std::optional<std::int32_t> next = need(out.level + 1);
    if (!next) return Result<LevelStanding>::Fail(error);
    if (*next == 0) return Result<LevelStanding>::Ok(out);
  }
  // 64-bit so that a huge amount of experience cannot wrap the count-down.
  std::int64_t remaining = static_cast<std::int64_t>(out.expNextLevel) - std::max(exp, 0);
  while (remaining <= 0) {
    const std::optional<std::int32_t> next = need(out.level + 1);
    if (!next) return Result<LevelStanding>::Fail(error);
    if (*next == 0) {
      remaining = 0;
      break;
    }
    out.level += 1;
    out.reached.push_back(out.level);
    remaining += *next;
  }
  out.expNextLevel = static_cast<std::int32_t>(remaining);
  return Result<LevelStanding>::Ok(out);
}
