// Quest lookups; lookup failures are absent rows.
#include "startup/ConfigDailyQuest.hpp"

#include <algorithm>

#include "host/core/Log.hpp"

// Indexes the quest rows by id and by day once they are loaded, and answers lookups from those
// indices. If one index fails, that is logged and the other is still built.
void ConfigDailyQuest::OnDataLoaded() {
  std::string error;
  if (!RebuildIndexField<std::int32_t>("id", &error)) host::Log::Error(error);
  if (!RebuildIndexField<std::string>("dayGroup", &error)) host::Log::Error(error);
}

ConfigDailyQuest::RecordPtr ConfigDailyQuest::GetQuestItemById(std::int32_t id) const {
  return FindRecordByIndex<std::int32_t>("id", id);
}

std::vector<ConfigDailyQuest::RecordPtr> ConfigDailyQuest::GetQuestsByDay(
    std::string_view dayGroup) const {
  RecordList rows = FindRecordsByIndex<std::string>("dayGroup", std::string(dayGroup));
  if (rows == nullptr) return {};
  // A copy: the index's own list keeps text order.
  std::vector<RecordPtr> sorted = *rows;
  // Stable, so tiers 1, 0, 0 become 0, 0, 1 with the two zeros in text order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const RecordPtr& a, const RecordPtr& b) {
    return a->levelUnlock < b->levelUnlock;
  });
  return sorted;
}
