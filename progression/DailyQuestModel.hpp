// The day's quest set: which day it was made for, when, its quests and the open tier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progression/QuestElementModel.hpp"
#include "progression/Types.hpp"
#include "startup/ConfigDailyQuest.hpp"
#include "util/JsonSerializer.hpp"

class DailyQuestModel {
 public:
  std::string day_of_week;      // "MONDAY" … "SUNDAY"
  std::int64_t time_start = 0;  // local ticks of the moment the set was made
  DailyQuestStatus status = DailyQuestStatus::Running;
  std::vector<QuestElementModel> quest_data;  // ascending tier order
  std::int32_t currentLevelQuest = 0;         // the open tier

  // An empty record (the target of a read).
  DailyQuestModel() = default;
  // The set of the day of `localTicks`, from the quest table (ConfigManager's, or `table`).
  explicit DailyQuestModel(std::int64_t localTicks);
  DailyQuestModel(std::int64_t localTicks, const ConfigDailyQuest* table);

  // The upper-case English day name of a tick count; Monday for anything unexpected.
  static std::string DayName(std::int64_t localTicks);
  // Whether the text is one of the seven day names.
  static bool IsDayName(std::string_view name);

  // Applies an event to the open quests whose row names it; true when any quest moved.
  bool SetValueData(DAILYQUEST_PARAM param, std::int32_t valueData);
  bool SetValueData(DAILYQUEST_PARAM param, std::int32_t valueData, const ConfigDailyQuest* table);
  // Opens the next tier when the open one is done, and finishes the day when nothing is left.
  void ReloadStatus();
  // No quest of the open tier is still running.
  bool IsCompletedCurrentLevel() const;
  void UnLockNextLevel();

 private:
  // The lowest tier above the open one that still has locked quests, if any.
  bool NextLockedTier(std::int32_t& tier) const;
};
TILES_JSON_RECORD(DailyQuestModel, day_of_week, time_start, status, quest_data, currentLevelQuest);
