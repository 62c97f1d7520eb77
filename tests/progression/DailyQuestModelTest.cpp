// Quest progress by type, tiers opening in the same report, the day's end and the set a day
// gets from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progression/DailyQuestModel.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using quest_test::LoadQuests;
using quest_test::Row;
using quest_test::Wednesday;
using testing_support::HostTest;

// Checks the quest rules on the model alone, without the service or a file. LoadQuests makes a
// table current, and it has to run before a DailyQuestModel is built, because the model takes its
// day's rows from that table. A report then reaches the open quests of its event. Once all quests
// of the open tier are finished, the next tier opens, and after the last tier the whole set is
// finished.
class DailyQuestModelTest : public HostTest {};

// One quest and the reports fed to it in order. The value and status are those after the last
// report. The results are read by the same index as the reports, so both lists need the same
// length.
struct ProgressCase {
  const char* name;
  std::string type;
  std::int32_t target;
  std::vector<std::int32_t> reports;
  std::int32_t value;
  DailyQuestStatus status;
  std::vector<bool> results;  // what each report answers
};

TEST_F(DailyQuestModelTest, ReportsCombineByTheQuestsType) {
  // A report answers whether it changed the quest: after 500, a report of 300 answers true under
  // ADD and false under COMPARE. ADD does not stop at the target, so 500 and 300 give 800 for a
  // target of 700. In the last case the plain sum would be 4294966000, beyond a 32-bit integer, so
  // the value is held at 2147483647, which is also the target.
  const std::vector<ProgressCase> cases = {
      {"add sums to the target",
       "ADD",
       700,
       {500, 300},
       800,
       DailyQuestStatus::Finished,
       {true, true}},
      {"compare keeps the best",
       "COMPARE",
       700,
       {500, 300},
       500,
       DailyQuestStatus::Running,
       {true, false}},
      {"compare finishes on one good report",
       "COMPARE",
       700,
       {300, 700},
       700,
       DailyQuestStatus::Finished,
       {true, true}},
      {"type text compared upper-cased",
       "compare",
       700,
       {500, 300},
       500,
       DailyQuestStatus::Running,
       {true, false}},
      {"unknown type adds", "SUM", 5, {2, 3}, 5, DailyQuestStatus::Finished, {true, true}},
      {"greater-or-equal ignores smaller reports",
       "GREATER_OR_EQUAL",
       3,
       {2, 1},
       0,
       DailyQuestStatus::Running,
       {false, false}},
      {"greater-or-equal needs one report at the target",
       "GREATER_OR_EQUAL",
       3,
       {2, 3},
       3,
       DailyQuestStatus::Finished,
       {false, true}},
      {"a finished quest moves no more",
       "ADD",
       1,
       {1, 5},
       1,
       DailyQuestStatus::Finished,
       {true, false}},
      {"a negative report takes nothing back",
       "ADD",
       10,
       {4, -3},
       4,
       DailyQuestStatus::Running,
       {true, false}},
      {"the total does not wrap",
       "ADD",
       2147483647,
       {2147483000, 2147483000},
       2147483647,
       DailyQuestStatus::Finished,
       {true, true}},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = LoadQuests({{"WEDNESDAY", 1, "SCORE", c.target, c.type, 5, 10, 0}});
    // The id must match the row loaded above. A quest of tier 0 starts out running, while one of a
    // higher tier starts locked.
    QuestElementModel quest(1, 0, 0);
    ASSERT_EQ(quest.status, DailyQuestStatus::Running);
    for (std::size_t i = 0; i < c.reports.size(); ++i) {
      EXPECT_EQ(quest.SetValueData(c.reports[i], table.get()), c.results[i]) << "report " << i;
    }
    EXPECT_EQ(quest.value, c.value);
    EXPECT_EQ(quest.status, c.status);
  }
}

// Two separate reasons to refuse a report: the first quest has a row but is locked, the second is
// running but id 99 has no row to give it a target or type. Both must keep their value and status.
TEST_F(DailyQuestModelTest, LockedQuestsAndQuestsWithoutARowDoNotMove) {
  auto table = LoadQuests({{"WEDNESDAY", 1, "SCORE", 10, "ADD", 5, 10, 1}});
  QuestElementModel locked(1, 0, 1);
  EXPECT_EQ(locked.status, DailyQuestStatus::Lock);
  EXPECT_FALSE(locked.SetValueData(50, table.get()));
  EXPECT_EQ(locked.value, 0);
  QuestElementModel orphan(99, 0, 0);
  EXPECT_FALSE(orphan.SetValueData(50, table.get()));
  EXPECT_EQ(orphan.value, 0);
  EXPECT_EQ(orphan.status, DailyQuestStatus::Running);
}

// The rows are out of tier order on purpose, so a set that merely copied the table would show. The
// Thursday row must be left out on a Wednesday, and the lower-case event name must still match its
// event.
std::vector<Row> ThreeTiers() {
  return {
      {"WEDNESDAY", 22, "HIT_PERFECT", 50, "ADD", 20, 40, 1},
      {"WEDNESDAY", 21, "score", 1000, "COMPARE", 10, 30, 0},
      {"WEDNESDAY", 23, "STAR_SONG", 3, "COMPARE", 30, 50, 2},
      {"WEDNESDAY", 20, "STAR_SONG", 2, "COMPARE", 5, 20, 0},
      {"THURSDAY", 30, "SCORE", 10, "ADD", 1, 1, 0},
  };
}

TEST_F(DailyQuestModelTest, AWednesdaySetHoldsTheWednesdayRowsByTier) {
  LoadQuests(ThreeTiers());
  const DailyQuestModel model(Wednesday());
  EXPECT_EQ(model.day_of_week, "WEDNESDAY");
  EXPECT_EQ(model.time_start, Wednesday());
  EXPECT_EQ(model.status, DailyQuestStatus::Running);
  EXPECT_EQ(model.currentLevelQuest, 0);
  std::vector<std::pair<std::int32_t, DailyQuestStatus>> got;
  for (const QuestElementModel& q : model.quest_data) got.emplace_back(q.level, q.status);
  // Only tier 0 starts open. The ids are checked below for tiers 1 and 2 only, so the order of the
  // two quests within tier 0 is left free.
  const std::vector<std::pair<std::int32_t, DailyQuestStatus>> want = {
      {0, DailyQuestStatus::Running},
      {0, DailyQuestStatus::Running},
      {1, DailyQuestStatus::Lock},
      {2, DailyQuestStatus::Lock}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(model.quest_data[2].id, 22);
  EXPECT_EQ(model.quest_data[3].id, 23);
}

TEST_F(DailyQuestModelTest, DayNamesFollowTheCalendar) {
  const std::vector<std::pair<int, const char*>> days = {
      {20, "SUNDAY"},   {21, "MONDAY"}, {22, "TUESDAY"},  {23, "WEDNESDAY"},
      {24, "THURSDAY"}, {25, "FRIDAY"}, {26, "SATURDAY"},
  };
  for (const auto& [day, name] : days) {
    // One minute before midnight still belongs to the same day.
    EXPECT_EQ(DailyQuestModel::DayName(DateTimeTicks::FromCivil(2026, 12, day, 23, 59)), name);
  }
  // A tick count below zero must still give a proper day name.
  EXPECT_EQ(DailyQuestModel::DayName(-5), "MONDAY");
}

// Tier 0 holds quest 21, which needs a score of 1000, and quest 20, which needs 2 stars. The score
// of 1200 finishes only the first, so tier 1 stays locked until the star report.
TEST_F(DailyQuestModelTest, FinishingTheLastOpenQuestOfATierOpensTheNextInTheSameReport) {
  LoadQuests(ThreeTiers());
  DailyQuestModel model(Wednesday());
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::SCORE, 1200)) << "paramEffect \"score\"";
  EXPECT_EQ(model.currentLevelQuest, 0) << "quest 20 of tier 0 still runs";
  EXPECT_EQ(model.quest_data[2].status, DailyQuestStatus::Lock);

  // A star report finishes quest 20 and opens tier 1 at once; the tier-2 star quest stays
  // locked and is not advanced by the same report.
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::STAR_SONG, 3));
  EXPECT_EQ(model.currentLevelQuest, 1);
  EXPECT_EQ(model.quest_data[2].status, DailyQuestStatus::Running);
  EXPECT_EQ(model.quest_data[3].status, DailyQuestStatus::Lock);
  // Quest 23 needs 3 stars, so the report just sent would have finished it had it been open. The
  // same report has to come again once tier 2 is open.
  EXPECT_EQ(model.quest_data[3].value, 0);

  EXPECT_FALSE(model.SetValueData(DAILYQUEST_PARAM::HEADPHONE, 1)) << "no quest of that event";
  // Quest 22 is alone in tier 1 and needs exactly 50, so this one report opens tier 2.
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::HIT_PERFECT, 50));
  EXPECT_EQ(model.currentLevelQuest, 2);
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::STAR_SONG, 3));
  EXPECT_EQ(model.status, DailyQuestStatus::Finished);
  for (const QuestElementModel& q : model.quest_data) {
    EXPECT_EQ(q.status, DailyQuestStatus::Finished);
  }
  EXPECT_FALSE(model.SetValueData(DAILYQUEST_PARAM::SCORE, 5000)) << "a finished day is closed";
}

// Tiers 0 and 2 have no rows here. The current level is a tier number, not a position in the list,
// and it moves to the next tier that has quests: from 1 to 3. Stepping by one would leave the day
// stuck at an empty tier.
TEST_F(DailyQuestModelTest, AMissingTierInTheTableDoesNotStopTheDay) {
  LoadQuests({
      {"WEDNESDAY", 1, "SCORE", 10, "ADD", 1, 1, 1},
      {"WEDNESDAY", 2, "SCORE", 100, "ADD", 1, 1, 3},
  });
  DailyQuestModel model(Wednesday());
  EXPECT_EQ(model.currentLevelQuest, 1) << "the day's lowest tier opens";
  EXPECT_EQ(model.quest_data[0].status, DailyQuestStatus::Running);
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::SCORE, 10));
  EXPECT_EQ(model.currentLevelQuest, 3);
  EXPECT_EQ(model.quest_data[1].status, DailyQuestStatus::Running);
  // 100 reaches the target by itself, so the result does not depend on whether the earlier 10 also
  // counted for this quest.
  EXPECT_TRUE(model.SetValueData(DAILYQUEST_PARAM::SCORE, 100));
  EXPECT_EQ(model.status, DailyQuestStatus::Finished);
}

// With no quests at all, "all finished" would hold trivially. The set must nevertheless stay
// running, both when it is made and after a report that finds nothing to advance.
TEST_F(DailyQuestModelTest, ADayWithoutRowsIsAnEmptyRunningSet) {
  LoadQuests({{"MONDAY", 1, "SCORE", 10, "ADD", 1, 1, 0}});
  DailyQuestModel model(Wednesday());
  EXPECT_TRUE(model.quest_data.empty());
  EXPECT_EQ(model.status, DailyQuestStatus::Running);
  EXPECT_FALSE(model.SetValueData(DAILYQUEST_PARAM::SCORE, 10));
  EXPECT_EQ(model.status, DailyQuestStatus::Running);
}

}  // namespace
