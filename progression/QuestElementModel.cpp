// A quest's progress rules: best-of, running total and single-report targets.
#include "progression/QuestElementModel.hpp"

#include <limits>

#include "startup/ConfigManager.hpp"

QuestElementModel::QuestElementModel(std::int32_t id, std::int32_t level, std::int32_t levelUnlock)
    : id(id),
      value(0),
      status(level < levelUnlock ? DailyQuestStatus::Lock : DailyQuestStatus::Running),
      level(levelUnlock) {}

void QuestElementModel::UnlockNextlevel(std::int32_t levelUnlock) {
  // Only a locked quest opens: a finished one keeps its reward waiting.
  if (level == levelUnlock && status == DailyQuestStatus::Lock) status = DailyQuestStatus::Running;
}

bool QuestElementModel::SetValueData(std::int32_t valueData) {
  return SetValueData(valueData, ConfigManager::Instance().configDailyQuest.get());
}

bool QuestElementModel::SetValueData(std::int32_t valueData, const ConfigDailyQuest* table) {
  if (status != DailyQuestStatus::Running || table == nullptr) return false;
  const ConfigDailyQuest::RecordPtr row = table->GetQuestItemById(id);
  if (!row) return false;
  const std::int32_t before = value;
  switch (row->GetTypeParam()) {
    case TYPEPARAM::COMPARE:
      if (value < valueData) value = valueData;
      break;
    case TYPEPARAM::ADD:
      // A report never takes progress back, and a long day cannot wrap the total.
      if (valueData > 0) {
        value = value > std::numeric_limits<std::int32_t>::max() - valueData
                    ? std::numeric_limits<std::int32_t>::max()
                    : value + valueData;
      }
      break;
    case TYPEPARAM::GREATER_OR_EQUAL:
      // Done by one report that reaches the target on its own; smaller ones leave no trace.
      if (valueData >= row->paramValue && value < valueData) value = valueData;
      break;
  }
  if (value >= row->paramValue) {
    status = DailyQuestStatus::Finished;
    return true;
  }
  return value != before;
}
