// User-level table: rows by level; a missing level is an absent row.
#include <gtest/gtest.h>

#include <string>

#include "startup/ConfigUserLevel.hpp"

namespace {

// Takes one table from empty to loaded: a lookup before any load fails with a reason, then a
// three-row text is appended, after which levels 2 and 3 give rows while levels 4 and 0 give none.
TEST(ConfigUserLevelTest, RowsByLevelAndAbsentLevels) {
  ConfigUserLevel table;
  std::string error;
  EXPECT_FALSE(table.GetConfigUserByLevel(1, &error)) << "nothing loaded";
  EXPECT_EQ(error, "Index not found 1: level");
  ASSERT_TRUE(table.AppendConfigFromData(
      "level\texpTotal\texpNextToLevelUp\trewardCoin\trewardRuby\trewardSong\n"
      "1\t0\t100\t1\t5\t\n2\t100\t250\t2\t10\tsong 7\n3\t350\t0\t3\t20\t\n",
      &error))
      << error;
  const auto two = table.GetConfigUserByLevel(2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->expTotal, 100);
  EXPECT_EQ(two->expNextToLevelUp, 250);
  EXPECT_EQ(two->rewardCoin, 2);
  EXPECT_EQ(two->rewardRuby, 10);
  EXPECT_EQ(two->rewardSong, "song 7");
  // The text has no column for maxTurn, so 15 comes from the row's own default.
  EXPECT_EQ(two->maxTurn, 15);
  EXPECT_EQ(table.GetConfigUserByLevel(3)->expNextToLevelUp, 0);
  EXPECT_FALSE(table.GetConfigUserByLevel(4));
  EXPECT_FALSE(table.GetConfigUserByLevel(0));
}

}  // namespace
