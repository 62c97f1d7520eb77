// One quest of the day: its table row id, its progress, its state and its tier.
#pragma once

#include <cstdint>

#include "progression/Types.hpp"
#include "startup/ConfigDailyQuest.hpp"
#include "util/JsonSerializer.hpp"

class QuestElementModel {
 public:
  std::int32_t id = 0;     // the row of the quest table
  std::int32_t value = 0;  // progress towards the row's paramValue
  DailyQuestStatus status = DailyQuestStatus::Running;
  std::int32_t level = 0;  // the row's tier (levelUnlock)

  QuestElementModel() = default;
  // `level` is the open tier of the day, `levelUnlock` the row's tier: a later tier starts
  // locked.
  QuestElementModel(std::int32_t id, std::int32_t level, std::int32_t levelUnlock);

  // A locked quest of that tier opens.
  void UnlockNextlevel(std::int32_t levelUnlock);
  // Applies one report to a running quest, with the table's row for it; true when the quest
  // finished or its progress changed.
  bool SetValueData(std::int32_t valueData);
  bool SetValueData(std::int32_t valueData, const ConfigDailyQuest* table);
};
TILES_JSON_RECORD(QuestElementModel, id, value, status, level);
