// Lives: a run's cost, the recharge while playing and while the game was closed, the clock set
// back, and the countdown text.
#include <gtest/gtest.h>

#include <string>

#include "player/SyncLocalData.hpp"
#include "tests/progression/LivesTestSupport.hpp"

namespace {

using lives_test::LivesTest;
constexpr std::int64_t kTicks = DateTimeTicks::kTicksPerSecond;

TEST_F(LivesTest, ARunCostsALifeStartsTheRechargeAndNoneLeftRefusesTheNextRun) {
  record().Life(30);
  lives->Initial();
  Frames(1);
  EXPECT_FALSE(lives->isActiveCountDown);
  EXPECT_EQ(periodStart(), 0);
  EXPECT_TRUE(lives->CanPlaySong());

  EXPECT_TRUE(lives->ReduceLife());
  Frames(1);
  EXPECT_EQ(lives->CurrentLife(), 29);
  EXPECT_TRUE(lives->isActiveCountDown);
  EXPECT_EQ(periodStart(), now) << "the period starts with the run";

  // The life taken and the period start are on disk, not only in memory.
  RestartGame();
  EXPECT_EQ(record().life, 29);
  EXPECT_EQ(periodStart(), now);
  // Also a life taken while a period already runs (nothing else writes the profile then).
  lives->Initial();
  lives->ReduceLife();
  Frames(1);
  RestartGame();
  EXPECT_EQ(record().life, 28);

  record().Life(1);
  lives->Initial();
  ASSERT_TRUE(lives->CanPlaySong());
  lives->ReduceLife();
  Frames(1);
  EXPECT_EQ(lives->CurrentLife(), 0);
  EXPECT_FALSE(lives->CanPlaySong());
  lives->ReduceLife();
  EXPECT_EQ(lives->CurrentLife(), 0) << "never below zero";

  lives->SuggestRechargeLives();
  Frames(1);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "LivesPopup");
}

TEST_F(LivesTest, RechargeWhileRunningCountsDownAndStopsAtTheCap) {
  record().Life(29);
  periodStart() = now;
  lives->Initial();
  Advance(299);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 29);
  EXPECT_EQ(LastCountDown(), 1);
  EXPECT_EQ(lives->SecondsToNextLife(), 1);

  Advance(1);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 30);
  EXPECT_EQ(periodStart(), 0) << "no period runs at the cap";
  EXPECT_FALSE(lives->isActiveCountDown);
  EXPECT_EQ(LastCountDown(), 0);

  // Nothing more comes, however long the game runs.
  Advance(3600);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 30);
}

TEST_F(LivesTest, ChecksRunTwiceASecondOfRealTimeAndUseTheConfiguredPeriod) {
  ConfigManager::Instance().GameConfigs().secondsPerLife = 60;
  record().Life(20);
  periodStart() = now;
  lives->Initial();
  Advance(130);
  // Within half a second of real time no check runs.
  Frames(20);
  EXPECT_EQ(lives->CurrentLife(), 20);
  Frames(15);
  Frames(1);
  EXPECT_EQ(lives->CurrentLife(), 22);
  EXPECT_EQ(periodStart(), now - 10 * kTicks) << "the part of a period already gone carries over";
  Check();
  EXPECT_EQ(LastCountDown(), 50);
}

TEST_F(LivesTest, TimeWithTheGameClosedIsCreditedAtTheFirstCheckUpToTheCap) {
  struct Case {
    const char* name;
    std::int32_t lives;
    std::int64_t closedSeconds;
    std::int32_t livesAfter;
    std::int64_t startMoved;  // seconds the period start moves; -1 when it is cleared
    std::int32_t countDown;
  };
  const Case cases[] = {
      {"three periods and a part", 10, 1000, 13, 900, 200},
      {"a day with no lives left", 0, 86400, 30, -1, 0},
      {"less than a period", 5, 120, 5, 0, 180},
      {"exactly to the cap", 27, 900, 30, -1, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    record().Life(c.lives);
    lives->Initial();
    const std::int64_t start = periodStart();
    ASSERT_EQ(start, now) << c.name;
    Frames(1);

    // The game is closed and opened again later.
    RestartGame();
    Advance(c.closedSeconds);
    lives->Initial();
    Check();
    EXPECT_EQ(lives->CurrentLife(), c.livesAfter) << c.name;
    if (c.startMoved < 0) {
      EXPECT_EQ(periodStart(), 0) << c.name;
    } else {
      EXPECT_EQ(periodStart(), start + c.startMoved * kTicks) << c.name;
    }
    if (c.countDown > 0) Check();
    EXPECT_EQ(LastCountDown(), c.countDown) << c.name;

    // What was credited was saved.
    RestartGame();
    EXPECT_EQ(record().life, c.livesAfter) << c.name;
  }
}

TEST_F(LivesTest, AClockBehindThePeriodStartRechargesAndRefillsNothingUntilItPassesIt) {
  // However little behind: a second is as much "set back" as an hour, and no countdown longer
  // than a period is shown for it.
  for (const std::int64_t behind : {1, 3600}) {
    SCOPED_TRACE(behind);
    TearDown();
    SetUp();
    record().Life(14);
    periodStart() = now + behind * kTicks;
    lives->Initial();
    Check();
    EXPECT_EQ(lives->CurrentLife(), 14) << "no refill to the new player's lives";
    EXPECT_EQ(periodStart(), now + behind * kTicks) << "the period start stays";
    EXPECT_LE(LastCountDown(), LivesManager::kDefaultSecondsPerLife);
  }
  const std::int64_t start = periodStart();
  for (int i = 0; i < 5; ++i) {
    Advance(600);
    Check();
  }
  EXPECT_EQ(lives->CurrentLife(), 14) << "no recharge while the clock is behind";
  EXPECT_EQ(periodStart(), start) << "the period start stays";

  // Once the clock passes the start, the recharge goes on from there.
  Advance(600 + 300);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 15);
  EXPECT_EQ(periodStart(), start + 300 * kTicks);

  // Above the floor the clock set back takes nothing and gives nothing.
  record().Life(20);
  Advance(-7200);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 20);
}

// The clock moved by hand while the game runs: a jump ahead counts only the real time it took
// (plus a few seconds of slack), and the clock set back again lies behind the record's mark,
// so it recharges nothing until real time passes the mark; the mark is kept across starts.
TEST_F(LivesTest, AClockMovedWhileTheGameRunsGainsOnlyWhatRealTimeCan) {
  constexpr std::int64_t kDay = 86400;
  record().Life(10);
  lives->Initial();
  const std::int64_t start = periodStart();
  Check();

  MoveClock(2 * kDay);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 10) << "two days ahead in no real time";
  EXPECT_EQ(periodStart(), start + (2 * kDay - LivesManager::kJumpSlackSeconds) * kTicks);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "recharges nothing"));
  Advance(300);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 11) << "real time still counts";
  const std::int64_t mark = record().clock_mark;
  EXPECT_EQ(mark, now);

  MoveClock(-2 * kDay);  // back to the right time
  for (int i = 0; i < 4; ++i) {
    Advance(600);
    Check();
  }
  EXPECT_EQ(lives->CurrentLife(), 11) << "behind the mark: no recharge, no refill";
  RestartGame();
  EXPECT_EQ(record().clock_mark, mark) << "the mark is in the saved record";
  lives->Initial();
  Check();
  EXPECT_EQ(lives->CurrentLife(), 11);

  // Real time passes the mark: the recharge goes on.
  Advance(2 * kDay - 2400 + 300);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 12);
}

TEST_F(LivesTest, AStoredStartPastTheBelievableWindowIsLoggedAndRestartedNow) {
  record().Life(3);
  periodStart() = DateTimeTicks::FromCivil(9000, 1, 1);
  lives->Initial();
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "recharge start lies after 2055"));
  EXPECT_EQ(periodStart(), now);
  Advance(300);
  Check();
  EXPECT_EQ(lives->CurrentLife(), 4);
}

TEST_F(LivesTest, SecondsPerLifeBelowOneBecomeTheDefaultAtStart) {
  for (const std::int32_t configured : {0, -5}) {
    ConfigManager::Instance().GameConfigs().secondsPerLife = configured;
    lives->Initial();
    EXPECT_EQ(ConfigManager::Instance().GameConfigs().secondsPerLife, 300) << configured;
  }
}

TEST(LivesCountDownTextTest, MinutesAndSecondsWithTwoDigits) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {{0, "00:00"},    {1, "00:01"},     {59, "00:59"},
                        {60, "01:00"},   {299, "04:59"},   {300, "05:00"},
                        {3599, "59:59"}, {6000, "100:00"}, {-5, "00:00"}};
  for (const Case& c : cases)
    EXPECT_EQ(LivesManager::CountDownText(c.seconds), c.text) << c.seconds;
}

}  // namespace
