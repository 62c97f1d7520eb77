// User levels: experience from a run's score, several level-ups with the diamonds each pays,
// the top level, a level missing from the table, and the level bar.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

using testing_support::HostTest;

// Checks how experience turns into levels and diamonds, against a small level table loaded for
// each test. Experience goes in through AddExperience, or as a score through SyncUserLevel, and
// the results are read from the current player record, which holds the level, the experience still
// missing and the diamonds. The fixture also counts the diamond messages, to show that each level
// is paid separately. The tables are loaded before the player data service starts.
class UserLevelTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    player_test::LoadCatalogue({{1, 0}});
    // need: 100, 200, 300, then 0 (level 3 is the top); rewards 0, 7, 11, 13.
    player_test::LoadUserLevels({100, 200, 300, 0}, {0, 7, 11, 13});
    PlayerDataService::Instance().Init();
    MessageBus::Instance()->Subscribe(MessageBusType::DiamondChanged, recorder);
  }
  PlayerDataModel& player() { return *PlayerDataService::Instance().GetPlayerData(); }
  // Posted messages are delivered in a frame, so one runs before counting. The counter is reset as
  // it is read, so each call reports only the payments since the one before.
  int DiamondMessages() {
    Frames(1);
    return std::exchange(diamondMessages, 0);
  }

  int diamondMessages = 0;
  MessageHandler recorder = [this](const Message&) { ++diamondMessages; };
};

TEST_F(UserLevelTest, ExperienceOfARunIsTheScoreOverTheSetting) {
  // The division drops the remainder, so 251 / 2 gives 125. A setting of 0 or below counts as 1,
  // and a negative score gives no experience.
  const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cases = {
      {250, 1, 250}, {250, 2, 125}, {251, 2, 125}, {250, 0, 250}, {250, -3, 250}, {-40, 1, 0},
  };
  for (const auto& [score, perScore, exp] : cases) {
    EXPECT_EQ(UserLevel::ExpFromScore(score, perScore), exp) << score << " / " << perScore;
  }
}

TEST_F(UserLevelTest, TwoLevelUpsPayEachLevelOnceInOrder) {
  // 100 + 200 + 50: levels 2 and 3, 250 of 300 still missing.
  EXPECT_EQ(UserLevel::AddExperience(350), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(player().level, 3);
  EXPECT_EQ(player().exp_next_level, 250);
  EXPECT_EQ(player().ruby, 7 + 11);
  EXPECT_EQ(player().rubies_achive, 18);
  EXPECT_EQ(DiamondMessages(), 2) << "one payment per level";
  EXPECT_FALSE(player().is_need_save) << "each payment is saved";

  // 250 - 249 leaves 1 missing, so one point short of the need brings no level.
  EXPECT_TRUE(UserLevel::AddExperience(249).empty());
  EXPECT_EQ(player().exp_next_level, 1);
  // Level 4's row marks the top (need 0): level 3 is the last one reached.
  EXPECT_TRUE(UserLevel::AddExperience(100000).empty());
  EXPECT_EQ(player().level, 3);
  EXPECT_EQ(player().exp_next_level, 0) << "at the top nothing is missing";
  EXPECT_TRUE(UserLevel::AddExperience(5000).empty());
  EXPECT_EQ(player().ruby, 7 + 11) << "no level, no diamonds";
}

TEST_F(UserLevelTest, SyncUserLevelUsesTheExperienceSetting) {
  // The score is divided by this setting before it is added. Taken undivided, 250 would leave 50
  // missing instead of 175.
  ConfigManager::Instance().GameConfigs().valueExpPerScore = 2;
  EXPECT_EQ(UserLevel::SyncUserLevel(250), std::vector<std::int32_t>{2});
  EXPECT_EQ(player().exp_next_level, 175) << "125 experience: 100 to level 2, 25 of 200";
  EXPECT_EQ(player().ruby, 7);
}

TEST_F(UserLevelTest, ALevelMissingFromTheTablePaysNothing) {
  // The 500 points would pass the 100 that level 1 needs, but there is no row to move up to, so no
  // level is reported and an error is logged.
  player_test::LoadUserLevels({100});  // level 2 has no row
  EXPECT_TRUE(UserLevel::AddExperience(500).empty());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "AddExpLevel :"));
  EXPECT_EQ(player().ruby, 0);
  EXPECT_EQ(UserLevel::RewardRuby(9), 0);
}

TEST_F(UserLevelTest, TheLevelBarShowsTheShareGained) {
  PlayerDataModel record;
  EXPECT_FLOAT_EQ(UserLevel::BarFill(record), 0.0f) << "a new player's bar is empty";
  // The record holds what is missing, so the fill is one minus its share of the need: 1 - 25 / 100
  // = 0.75.
  record.exp_next_level = 25;
  EXPECT_FLOAT_EQ(UserLevel::BarFill(record), 0.75f);
  record.level = 2;
  record.exp_next_level = 200;
  EXPECT_FLOAT_EQ(UserLevel::BarFill(record), 0.0f);
  // 1 - 500 / 200 would be -1.5, which is held at 0.
  record.exp_next_level = 500;  // more than the level needs: never below empty
  EXPECT_FLOAT_EQ(UserLevel::BarFill(record), 0.0f);
  // The need in this row is 0, so the share cannot be worked out by dividing.
  record.level = 4;
  EXPECT_FLOAT_EQ(UserLevel::BarFill(record), 0.0f) << "a row without a next level has no bar";
}

}  // namespace
