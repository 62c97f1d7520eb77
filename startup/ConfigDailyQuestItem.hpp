// One row of the daily-quest table: the day it belongs to, its target, reward and tier.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "startup/GConfigDataTable.hpp"

// How a quest combines the values reported to it.
enum class TYPEPARAM : int { COMPARE = 0, ADD = 1, GREATER_OR_EQUAL = 2 };
// How a quest's progress is shown.
enum class TYPESHOWUI : int { NONE = 0, ONE = 1, NUMBER = 2 };

class ConfigDailyQuestItem {
 public:
  static constexpr int kTextColumnCount = 10;

  std::string dayGroup;  // "MONDAY" … "SUNDAY"
  std::int32_t id = 0;
  std::string description;  // localisation key of the quest text
  std::string paramEffect;  // the game event that advances the quest
  std::int32_t paramValue = 0;
  std::string typeParam;   // "COMPARE", "ADD" or "GREATER_OR_EQUAL"
  std::string typeShowUI;  // "ONE", "NUMBER" or other
  std::int32_t rubyReward = 0;
  std::int32_t expReward = 0;
  std::int32_t levelUnlock = 0;  // tier: 0 first, then 1, 2, …

  // typeParam compared upper-cased; any other text is ADD.
  TYPEPARAM GetTypeParam() const;
  // typeShowUI compared upper-cased; any other text is NONE.
  TYPESHOWUI GetTypeShowUI() const;

  // Fills the ten columns in order; false with a reason on a bad number cell.
  bool FillFromTextCells(std::span<const std::string_view> cells, std::string* error);
};

template <>
struct ConfigRecordTraits<ConfigDailyQuestItem> {
  static constexpr int kColumnCount = ConfigDailyQuestItem::kTextColumnCount;
  static bool Fill(ConfigDailyQuestItem& item, std::span<const std::string_view> cells,
                   std::string* error) {
    return item.FillFromTextCells(cells, error);
  }
  static std::optional<TableKey> Field(const ConfigDailyQuestItem& item, std::string_view name);
};
