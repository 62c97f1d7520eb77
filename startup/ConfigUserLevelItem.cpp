// User-level rows from their text cells, and their fields by name for the indices.
#include "startup/ConfigUserLevelItem.hpp"

// Turns one row of text cells into a record, and hands its fields back by name so that the table
// can index them. The cell count is checked first because the cells are then read by fixed
// position. A bad number stops the fill with the earlier fields already written, so the caller
// must drop the record on false, as LoadFromString does.
bool ConfigUserLevelItem::FillFromTextCells(std::span<const std::string_view> cells,
                                            std::string* error) {
  if (static_cast<int>(cells.size()) != kTextColumnCount) {
    if (error != nullptr) {
      *error = "expected " + std::to_string(kTextColumnCount) + " cells, found " +
               std::to_string(cells.size());
    }
    return false;
  }
  struct IntColumn {
    const char* name;
    std::int32_t* field;
  };
  // Array position is the column number: cells 0 to 4 are read through this list, and cell 5 is
  // the text column below.
  const IntColumn ints[] = {{"level", &level},
                            {"expTotal", &expTotal},
                            {"expNextToLevelUp", &expNextToLevelUp},
                            {"rewardCoin", &rewardCoin},
                            {"rewardRuby", &rewardRuby}};
  for (std::size_t i = 0; i < std::size(ints); ++i) {
    if (!config_table_text::ParseInt32(cells[i], *ints[i].field)) {
      if (error != nullptr) *error = config_table_text::BadNumber(ints[i].name, cells[i]);
      return false;
    }
  }
  rewardSong = std::string(cells[5]);
  return true;
}

// The variant alternative follows the field's type, so level can be indexed only with an int32
// key; nullopt for an unknown name makes RebuildIndexField fail.
std::optional<TableKey> ConfigRecordTraits<ConfigUserLevelItem>::Field(
    const ConfigUserLevelItem& item, std::string_view name) {
  if (name == "level") return item.level;
  if (name == "expTotal") return item.expTotal;
  if (name == "expNextToLevelUp") return item.expNextToLevelUp;
  if (name == "rewardCoin") return item.rewardCoin;
  if (name == "rewardRuby") return item.rewardRuby;
  if (name == "rewardSong") return item.rewardSong;
  if (name == "maxTurn") return item.maxTurn;
  return std::nullopt;
}
