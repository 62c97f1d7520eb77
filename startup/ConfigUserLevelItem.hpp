// One row of the user-level table: experience needed per level and the diamonds it pays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "startup/GConfigDataTable.hpp"

class ConfigUserLevelItem {
 public:
  static constexpr int kTextColumnCount = 6;

  std::int32_t level = 0;
  std::int32_t expTotal = 0;          // carried, not used by the level logic
  std::int32_t expNextToLevelUp = 0;  // to go from this level to the next; 0 at the top level
  std::int32_t rewardCoin = 0;        // carried, not used
  std::int32_t rewardRuby = 0;        // diamonds paid when this level is reached
  std::string rewardSong;             // carried, not used
  std::int32_t maxTurn = 15;          // not in the table text

  // Fills the six columns in order; false with a reason on a bad number cell.
  bool FillFromTextCells(std::span<const std::string_view> cells, std::string* error);
};

template <>
struct ConfigRecordTraits<ConfigUserLevelItem> {
  static constexpr int kColumnCount = ConfigUserLevelItem::kTextColumnCount;
  static bool Fill(ConfigUserLevelItem& item, std::span<const std::string_view> cells,
                   std::string* error) {
    return item.FillFromTextCells(cells, error);
  }
  static std::optional<TableKey> Field(const ConfigUserLevelItem& item, std::string_view name);
};
