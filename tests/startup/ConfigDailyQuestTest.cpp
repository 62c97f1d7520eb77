// Quest table: rows by id and by day, tier order, and the kinds of a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/ConfigDailyQuest.hpp"

namespace {

// Builds tab-separated quest rows, loads them into a table and checks lookups by id and by day,
// the reading of the kind texts, and the refusal of bad rows. Row writes the ten cells in column
// order with fixed reward values, so a test states only the day, id and tier and, if needed, the
// kinds. A header line has to come before the rows.
std::string Row(const std::string& day, int id, int tier, const std::string& type = "ADD",
                const std::string& show = "NUMBER") {
  return day + "\t" + std::to_string(id) + "\t126\tSCORE\t500\t" + type + "\t" + show +
         "\t3\t40\t" + std::to_string(tier) + "\n";
}

// Quests with equal tiers keep their text order: ids 2 and 5 (tier 0) come first, then 4 (tier 1),
// then 1 (tier 2).
TEST(ConfigDailyQuestTest, QuestsOfADayComeByTierWithoutReorderingTheIndex) {
  ConfigDailyQuest table;
  std::string error;
  ASSERT_TRUE(table.AppendConfigFromData("header\n" + Row("MONDAY", 1, 2) + Row("MONDAY", 2, 0) +
                                             Row("TUESDAY", 3, 0) + Row("MONDAY", 4, 1) +
                                             Row("MONDAY", 5, 0),
                                         &error))
      << error;
  std::vector<int> ids;
  for (const auto& row : table.GetQuestsByDay("MONDAY")) ids.push_back(row->id);
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 4, 1}));
  ids.clear();
  // Read after GetQuestsByDay on purpose: sorting the index's own list in place would show up here
  // as 2, 5, 4, 1.
  for (const auto& row : *table.FindRecordsByIndex<std::string>("dayGroup", "MONDAY")) {
    ids.push_back(row->id);
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5})) << "the index keeps text order";
  EXPECT_EQ(table.GetQuestsByDay("TUESDAY").size(), 1u);
  EXPECT_TRUE(table.GetQuestsByDay("SUNDAY").empty());

  const auto quest = table.GetQuestItemById(4);
  ASSERT_TRUE(quest);
  EXPECT_EQ(quest->description, "126");
  EXPECT_EQ(quest->paramEffect, "SCORE");
  EXPECT_EQ(quest->paramValue, 500);
  EXPECT_EQ(quest->rubyReward, 3);
  EXPECT_EQ(quest->expReward, 40);
  // The last cell, the tier, is stored as levelUnlock, and this is the value the day's quests are
  // sorted by.
  EXPECT_EQ(quest->levelUnlock, 1);
  EXPECT_FALSE(table.GetQuestItemById(99));
  EXPECT_EQ(table.GetName(), "ConfigDailyQuest");
}

// Unknown texts do not fail; they fall back to ADD for the parameter kind and to NONE for the
// display kind.
TEST(ConfigDailyQuestTest, KindsAreReadWithoutRegardToCase) {
  const std::vector<std::pair<std::string, TYPEPARAM>> params = {
      {"COMPARE", TYPEPARAM::COMPARE},
      {"compare", TYPEPARAM::COMPARE},
      {"Greater_Or_Equal", TYPEPARAM::GREATER_OR_EQUAL},
      {"ADD", TYPEPARAM::ADD},
      {"anything else", TYPEPARAM::ADD},
      {"", TYPEPARAM::ADD},
  };
  for (const auto& [text, kind] : params) {
    ConfigDailyQuestItem item;
    item.typeParam = text;
    EXPECT_EQ(item.GetTypeParam(), kind) << text;
  }
  const std::vector<std::pair<std::string, TYPESHOWUI>> shows = {{"ONE", TYPESHOWUI::ONE},
                                                                 {"one", TYPESHOWUI::ONE},
                                                                 {"Number", TYPESHOWUI::NUMBER},
                                                                 {"bar", TYPESHOWUI::NONE}};
  for (const auto& [text, kind] : shows) {
    ConfigDailyQuestItem item;
    item.typeShowUI = text;
    EXPECT_EQ(item.GetTypeShowUI(), kind) << text;
  }
}

TEST(ConfigDailyQuestTest, BadQuestRowsFailTheText) {
  ConfigDailyQuest table;
  std::string error;
  // The id cell holds "x", so the error has to name the column.
  EXPECT_FALSE(
      table.AppendConfigFromData("h\nMONDAY\tx\t126\tSCORE\t5\tADD\tONE\t3\t40\t0\n", &error));
  EXPECT_NE(error.find("id"), std::string::npos) << error;
  // This row ends after the experience reward, leaving 9 cells where 10 are required.
  EXPECT_FALSE(
      table.AppendConfigFromData("h\nMONDAY\t1\t126\tSCORE\t5\tADD\tONE\t3\t40\n", &error));
  EXPECT_NE(error.find("expected 10 cells, found 9"), std::string::npos) << error;
}

}  // namespace
