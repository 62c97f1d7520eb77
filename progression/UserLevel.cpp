// User levels: experience, level-ups and their diamonds.
#include "progression/UserLevel.hpp"

#include <algorithm>
#include <string>

#include "host/core/Log.hpp"
#include "player/PlayerDataModel.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/RunOutcome.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Null both when the level table is not loaded and when it has no such level, so RewardRuby and
// NeedForLevel answer 0 in either case.
ConfigUserLevel::RecordPtr Row(std::int32_t level) {
  const std::shared_ptr<ConfigUserLevel>& table = ConfigManager::Instance().configUserLevel;
  return table ? table->GetConfigUserByLevel(level) : nullptr;
}

}  // namespace

std::int32_t UserLevel::ExpFromScore(std::int32_t score, std::int32_t valueExpPerScore) {
  // Whole division drops the remainder: a score of 1250 at 100 per point gives 12. A negative
  // score counts as 0, and a divisor below 1 becomes 1, which also rules out dividing by zero.
  return std::max(score, 0) / std::max(valueExpPerScore, 1);
}

std::int32_t UserLevel::RewardRuby(std::int32_t level) {
  const ConfigUserLevel::RecordPtr row = Row(level);
  return row ? row->rewardRuby : 0;
}

std::int32_t UserLevel::NeedForLevel(std::int32_t level) {
  const ConfigUserLevel::RecordPtr row = Row(level);
  return row ? row->expNextToLevelUp : 0;
}

std::vector<std::int32_t> UserLevel::AddExperience(std::int32_t exp) {
  PlayerDataService& service = PlayerDataService::Instance();
  PlayerDataModel* record = service.GetPlayerData();
  if (record == nullptr) {
    host::Log::Warning("Experience of " + std::to_string(exp) + " is lost: no player record");
    return {};
  }
  // A negative amount is raised to 0, so this path cannot take experience away. The record moves
  // first, then the levels it returns are paid.
  std::vector<std::int32_t> levels = record->AddExpLevel(std::max(exp, 0));
  for (const std::int32_t level : levels) service.AddRuby(RewardRuby(level));
  return levels;
}

std::vector<std::int32_t> UserLevel::Apply(const RunOutcome& outcome) {
  PlayerDataService& service = PlayerDataService::Instance();
  PlayerDataModel* record = service.GetPlayerData();
  if (record == nullptr) {
    host::Log::Warning("Experience of " + std::to_string(outcome.experience) +
                       " is lost: no player record");
    return {};
  }
  // A failed level step leaves the record untouched and pays nothing.
  if (!outcome.levelError.empty()) {
    host::Log::Error("AddExpLevel :" + outcome.levelError);
    return {};
  }
  // RunOutcome::Of has already counted the run's experience into this standing. Calling
  // SyncUserLevel for the same run as well would count it twice.
  record->ApplyLevel(outcome.level);
  for (const std::int32_t level : outcome.level.reached) service.AddRuby(RewardRuby(level));
  return outcome.level.reached;
}

std::vector<std::int32_t> UserLevel::SyncUserLevel(std::int32_t scoreExp) {
  const std::int32_t perScore = ConfigManager::Instance().GameConfigs().valueExpPerScore;
  return AddExperience(ExpFromScore(scoreExp, perScore));
}

float UserLevel::BarFill(const PlayerDataModel& record) {
  const std::int32_t need = NeedForLevel(record.level);
  // Guards the division below; the top level or a missing row shows an empty bar.
  if (need <= 0) return 0.0f;
  // A new player's count-down has not started yet: nothing gained.
  if (record.level == 1 && record.exp_next_level == 0) return 0.0f;
  // `exp_next_level` is what is still to be earned: with 200 needed and 50 left, the bar stands at
  // 0.75. The clamp covers a record whose remainder is larger than the table's need.
  const float fill = 1.0f - static_cast<float>(record.exp_next_level) / static_cast<float>(need);
  return std::clamp(fill, 0.0f, 1.0f);
}
