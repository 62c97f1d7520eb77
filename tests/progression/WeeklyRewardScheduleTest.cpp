// The weekly reward: checked once per UTC day (the date kept before asking), the rewards a
// server answer holds, and collecting pays exactly the amount shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Settings.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

class WeeklyRewardScheduleTest : public HostTest {};

TEST_F(WeeklyRewardScheduleTest, TheDateHasNoLeadingZeros) {
  // The hour plays no part in the text, so any two moments of one day give the same string; the
  // daily check compares such strings.
  EXPECT_EQ(WeeklyRewardSchedule::DateText(DateTimeTicks::FromCivil(2019, 3, 7, 13)), "2019/3/7");
  EXPECT_EQ(WeeklyRewardSchedule::DateText(DateTimeTicks::FromCivil(2026, 12, 24, 23, 59, 59)),
            "2026/12/24");
}

TEST_F(WeeklyRewardScheduleTest, TheCheckIsDueOncePerUtcDay) {
  const std::int64_t morning = DateTimeTicks::FromCivil(2026, 12, 24, 0, 0, 1);
  const std::int64_t night = DateTimeTicks::FromCivil(2026, 12, 24, 23, 59, 59);
  const std::int64_t next = DateTimeTicks::FromCivil(2026, 12, 25, 0, 0, 0);
  // IsCheckDue only asks, while TakeCheck also stores the day's date, so asking first does not use
  // up the day's check.
  EXPECT_TRUE(WeeklyRewardSchedule::IsCheckDue(morning));
  EXPECT_TRUE(WeeklyRewardSchedule::TakeCheck(morning));
  EXPECT_EQ(host::Settings::GetString("CheckReward"), "2026/12/24");
  EXPECT_FALSE(WeeklyRewardSchedule::TakeCheck(night)) << "the same day, whatever the answer was";

  // Kept in the saved store: a restart the same day does not ask again.
  Restart();
  host::Settings::Unload();
  // The stored date has to outlive both the restart and the unloading of the settings for this to
  // be false.
  EXPECT_FALSE(WeeklyRewardSchedule::IsCheckDue(night));
  // Only one second after the night time, yet due again: what counts is the calendar date, not 24
  // hours since the last check.
  EXPECT_TRUE(WeeklyRewardSchedule::TakeCheck(next));
  EXPECT_FALSE(WeeklyRewardSchedule::IsCheckDue(next));
  // A clock put back a day asks again: the rule is "a different date", not "a later one".
  EXPECT_TRUE(WeeklyRewardSchedule::IsCheckDue(night));
}

TEST_F(WeeklyRewardScheduleTest, AnAnswersRewardsAreItsBeginnerAndSkilledElements) {
  struct Case {
    const char* name;
    std::string answer;
    std::vector<std::pair<WeeklyRewardType, std::int32_t>> rewards;
    // Set when the answer as a whole cannot be used. A bad element inside a readable list gives a
    // warning instead and leaves the other elements alone.
    bool failed;
    std::size_t warnings;
  };
  // Amounts may come as numbers or as text, with spaces around them. In the mixed list six
  // elements are dropped with one warning each: a bare 5, a missing type, the text x, -20, 2.5,
  // and 99999999999, which does not fit 32 bits; only the 8 remains. A master element is left out
  // without a warning, since it is a known type, whereas an amount of 0 does warn. The upper limit
  // is inclusive: 1000000 passes and 1000001 is dropped.
  const std::vector<Case> cases = {
      {"both modes",
       R"([{"challengeType":"beginner","ruby":"40"},{"challengeType":"skilled","ruby":120}])",
       {{WeeklyRewardType::beginner, 40}, {WeeklyRewardType::skilled, 120}},
       false,
       0},
      {"master carries no reward", R"([{"challengeType":"master","ruby":"99"}])", {}, false, 0},
      {"an empty list", "[]", {}, false, 0},
      {"a padded amount",
       R"([{"challengeType":"skilled","ruby":" 15 "}])",
       {{WeeklyRewardType::skilled, 15}},
       false,
       0},
      {"bad elements skipped, good ones kept",
       R"([5,{"ruby":"3"},{"challengeType":"beginner","ruby":"x"},)"
       R"({"challengeType":"beginner","ruby":-20},{"challengeType":"skilled","ruby":2.5},)"
       R"({"challengeType":"beginner","ruby":99999999999},{"challengeType":"beginner","ruby":8}])",
       {{WeeklyRewardType::beginner, 8}},
       false,
       6},
      {"a reward of nothing is left out",
       R"([{"challengeType":"skilled","ruby":0}])",
       {},
       false,
       1},
      {"the largest amount and one past it",
       R"([{"challengeType":"skilled","ruby":1000000},{"challengeType":"beginner","ruby":1000001}])",
       {{WeeklyRewardType::skilled, WeeklyRewardSchedule::kMaxRewardRuby}},
       false,
       1},
      {"not a list", R"({"challengeType":"beginner","ruby":"40"})", {}, true, 0},
      {"not JSON", "[{", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are made anew for each case, so a message from one answer cannot be counted against the
    // next.
    std::string error;
    std::vector<std::string> warnings;
    const std::vector<DataWeeklyReward> got =
        WeeklyRewardSchedule::ParseRewards(c.answer, &error, &warnings);
    // Only type and amount are compared, in the order of the answer; other fields of a reward are
    // not checked here.
    std::vector<std::pair<WeeklyRewardType, std::int32_t>> pairs;
    for (const DataWeeklyReward& r : got) pairs.emplace_back(r.type, r.rubyReward);
    EXPECT_EQ(pairs, c.rewards);
    // An empty error text is the sign of success, because an empty result alone is also what a
    // valid list without rewards gives.
    EXPECT_EQ(!error.empty(), c.failed) << error;
    EXPECT_EQ(warnings.size(), c.warnings);
  }
}

TEST_F(WeeklyRewardScheduleTest, CollectingPaysExactlyTheRewardOnce) {
  // The catalogue goes in before the player data is initialised, the same order the other fixtures
  // use.
  player_test::LoadCatalogue({{1, 0}});
  PlayerDataService::Instance().Init();
  const DataWeeklyReward reward(WeeklyRewardType::skilled, 120);
  // Collect returns the amount it really paid, which lets a caller tell a payment from a refusal.
  EXPECT_EQ(WeeklyRewardSchedule::Collect(reward), 120);
  EXPECT_EQ(PlayerDataService::Instance().GetRuby(), 120);
  EXPECT_FALSE(PlayerDataService::Instance().IsCheckNeedSave()) << "saved at once";
  // A negative amount pays 0 and leaves the balance at 120; it must not take diamonds away.
  EXPECT_EQ(WeeklyRewardSchedule::Collect(DataWeeklyReward(WeeklyRewardType::beginner, -5)), 0);
  EXPECT_EQ(PlayerDataService::Instance().GetRuby(), 120);
  // A reward made without arguments is worth nothing: the default of 50 is a separate constant
  // that has to be asked for.
  EXPECT_EQ(DataWeeklyReward().rubyReward, 0);
  EXPECT_EQ(WeeklyRewardSchedule::kDefaultRewardRuby, 50);
}

}  // namespace
