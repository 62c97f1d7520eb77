// Quest rows from their text cells, their kinds, and their fields by name for the indices.
#include "startup/ConfigDailyQuestItem.hpp"

#include <cctype>

namespace {

// Turns the text cells of one quest row into typed fields, reads its two kind columns regardless
// of case, and hands fields out by name so that the table can index them. The kinds stay stored as
// text and are interpreted on each call.
std::string Upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, which a plain char above 0x7F can be; hence the cast
  // to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TYPEPARAM ConfigDailyQuestItem::GetTypeParam() const {
  const std::string kind = Upper(typeParam);
  if (kind == "COMPARE") return TYPEPARAM::COMPARE;
  if (kind == "GREATER_OR_EQUAL") return TYPEPARAM::GREATER_OR_EQUAL;
  return TYPEPARAM::ADD;
}

TYPESHOWUI ConfigDailyQuestItem::GetTypeShowUI() const {
  const std::string kind = Upper(typeShowUI);
  if (kind == "ONE") return TYPESHOWUI::ONE;
  if (kind == "NUMBER") return TYPESHOWUI::NUMBER;
  return TYPESHOWUI::NONE;
}

bool ConfigDailyQuestItem::FillFromTextCells(std::span<const std::string_view> cells,
                                             std::string* error) {
  // Checked first because the fixed cell indices below rely on ten cells.
  if (static_cast<int>(cells.size()) != kTextColumnCount) {
    if (error != nullptr) {
      *error = "expected " + std::to_string(kTextColumnCount) + " cells, found " +
               std::to_string(cells.size());
    }
    return false;
  }
  struct IntColumn {
    std::size_t cell;
    const char* name;
    std::int32_t* field;
  };
  // Pairs each number column with its cell position and the name used in the error text.
  const IntColumn ints[] = {{1, "id", &id},
                            {4, "paramValue", &paramValue},
                            {7, "rubyReward", &rubyReward},
                            {8, "expReward", &expReward},
                            {9, "levelUnlock", &levelUnlock}};
  // Numbers are parsed before any text is stored. A bad cell 4 returns with id already overwritten
  // and the text fields untouched, so a row that failed is only partly filled.
  for (const IntColumn& column : ints) {
    if (!config_table_text::ParseInt32(cells[column.cell], *column.field)) {
      if (error != nullptr) *error = config_table_text::BadNumber(column.name, cells[column.cell]);
      return false;
    }
  }
  dayGroup = std::string(cells[0]);
  description = std::string(cells[2]);
  paramEffect = std::string(cells[3]);
  typeParam = std::string(cells[5]);
  typeShowUI = std::string(cells[6]);
  return true;
}

std::optional<TableKey> ConfigRecordTraits<ConfigDailyQuestItem>::Field(
    const ConfigDailyQuestItem& item, std::string_view name) {
  // The type returned here has to suit the index built on that name: text for dayGroup, a 32-bit
  // integer for id.
  if (name == "dayGroup") return item.dayGroup;
  if (name == "id") return item.id;
  if (name == "description") return item.description;
  if (name == "paramEffect") return item.paramEffect;
  if (name == "paramValue") return item.paramValue;
  if (name == "typeParam") return item.typeParam;
  if (name == "typeShowUI") return item.typeShowUI;
  if (name == "rubyReward") return item.rubyReward;
  if (name == "expReward") return item.expReward;
  if (name == "levelUnlock") return item.levelUnlock;
  return std::nullopt;
}
