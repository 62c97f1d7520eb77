// Lives through the game screen: the life a run takes comes back by the game clock, also while
// the game is closed, and a clock set back behind the period start gives only the new-player
// floor until it passes it.
#include <gtest/gtest.h>

#include "player/SyncLocalData.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

class GameLivesTest : public GameSceneTest {
 protected:
  std::int64_t PeriodStart() { return record().SyncLocalData().last_update_turn; }
};

TEST_F(GameLivesTest, TheLifeARunTookComesBackAcrossARestartWithTheClockMovedOn) {
  const std::int64_t perLife = ConfigManager::Instance().GameConfigs().secondsPerLife;
  ASSERT_GT(perLife, 60);
  ASSERT_EQ(record().life, 15);
  ASSERT_NE(StartRun(), nullptr);
  EXPECT_EQ(record().life, 14);
  const std::int64_t started = PeriodStart();
  EXPECT_EQ(started, now) << "the recharge period starts with the run";

  // Closed for two periods and 50 s: two lives, and 50 s into the next one.
  Advance(2 * perLife + 50);
  RestartGame();
  EXPECT_EQ(record().life, 14) << "the record kept what the run took";
  CheckLives();
  EXPECT_EQ(record().life, 16);
  EXPECT_EQ(PeriodStart(), started + 2 * perLife * DateTimeTicks::kTicksPerSecond);
  CheckLives();
  EXPECT_EQ(LivesManager::Instance()->SecondsToNextLife(), perLife - 50);
}

TEST_F(GameLivesTest, AClockSetBackBehindThePeriodStartRechargesAndRefillsNothing) {
  record().Life(5);
  ASSERT_NE(StartRun(), nullptr);
  ASSERT_EQ(record().life, 4);
  const std::int64_t started = PeriodStart();

  // Restarted with the clock an hour behind the period start.
  Advance(-3600);
  RestartGame();
  for (int check = 0; check < 3; ++check) {
    CheckLives();
    EXPECT_EQ(record().life, 4) << "no refill: runs are not free with the clock set back";
    EXPECT_EQ(PeriodStart(), started) << "the period start is not moved";
  }
  // Once the clock passes the start again the recharge goes on from it.
  Advance(3600 + ConfigManager::Instance().GameConfigs().secondsPerLife);
  CheckLives();
  EXPECT_EQ(record().life, 5);
}

}  // namespace
}  // namespace game_test
