// The daily-quest table, indexed on id and on dayGroup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "startup/ConfigDailyQuestItem.hpp"
#include "startup/GConfigDataTable.hpp"

class ConfigDailyQuest : public GConfigDataTable<ConfigDailyQuestItem> {
 public:
  explicit ConfigDailyQuest(std::string tableName = "ConfigDailyQuest")
      : GConfigDataTable(std::move(tableName)) {}

  // The row of that quest id, or null.
  RecordPtr GetQuestItemById(std::int32_t id) const;
  // A new list of the day's rows by ascending levelUnlock (text order among equal tiers);
  // empty when the day has none.
  std::vector<RecordPtr> GetQuestsByDay(std::string_view dayGroup) const;

 protected:
  void OnDataLoaded() override;
};
