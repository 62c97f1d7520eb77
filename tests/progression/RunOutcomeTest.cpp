// A run's outcome from a table of tallies and records before it, with no world: the song's best,
// stars and crowns, experience, levels reached and the quest reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "progression/RunOutcome.hpp"
#include "startup/ConfigUserLevel.hpp"

namespace {

// need: 100, 200, 300, then 0 (level 3 is the top).
std::unique_ptr<ConfigUserLevel> Levels(const std::vector<int>& needs) {
  std::string text = "level\texpTotal\texpNext\tcoin\truby\tsong\n";
  int level = 1;
  for (const int need : needs) {
    // Rows are numbered from 1 in list order and only the need is filled in, so {100, 200} gives
    // level 1 a need of 100 and level 2 a need of 200. A short list simply has no row for the
    // levels after it, which the missing-row test relies on.
    text += std::to_string(level++) + "\t0\t" + std::to_string(need) + "\t0\t0\t\n";
  }
  auto table = std::make_unique<ConfigUserLevel>();
  std::string error;
  // A parse failure is recorded with the table's own message but does not stop the helper: the
  // fatal ASSERT form cannot be used in a function that returns a value.
  EXPECT_TRUE(table->AppendConfigFromData(text, &error)) << error;
  return table;
}

// The record of a song that was never played. It differs from a stored record full of zeros, which
// is why a first run scoring 0 still counts as a change.
PlayerSongModel Never() {
  return {};
}

TEST(RunOutcomeTest, BestStarsAndCrownsFromATable) {
  const auto levels = Levels({100, 200, 300, 0});
  struct Case {
    const char* name;
    int score, star;
    bool challenge;
    PlayerSongModel before;
    PlayerSongModel best;  // after
    // Tells whether the song's record differs from the one before the run, not whether the run was
    // good: a run that only adds stars sets it too.
    bool changed;
    // Both describe this run, not the kept best: the run with score 90 and 1 star shows 1 star
    // while the best keeps its 2.
    int shown, crowns;
  };
  // Records read as song id, crowns, stars, score. Crowns are the stars beyond 3: 5 stars give 2
  // crowns, while the screen shows no more than 3 stars and the record keeps the full 5. Score and
  // stars improve independently, so a best can mix two runs: 40 points with 3 stars on top of 50
  // points with 2 stars leaves 50 and 3.
  const std::vector<Case> cases = {
      {"a first run is a best", 50, 2, false, Never(), {7, 0, 2, 50}, true, 2, 0},
      {"a first run of 0 is still a record", 0, 0, false, Never(), {7, 0, 0, 0}, true, 0, 0},
      {"a higher score alone", 90, 1, false, {7, 0, 2, 50}, {7, 0, 2, 90}, true, 1, 0},
      {"more stars alone", 40, 3, false, {7, 0, 2, 50}, {7, 0, 3, 50}, true, 3, 0},
      {"the full count is kept beyond 3",
       200,
       5,
       false,
       {7, 0, 3, 150},
       {7, 2, 5, 200},
       true,
       3,
       2},
      {"more crowns replace the stars even with fewer",
       10,
       4,
       false,
       {7, 0, 3, 80},
       {7, 1, 4, 80},
       true,
       3,
       1},
      {"fewer crowns keep the stars", 10, 4, false, {7, 2, 5, 80}, {7, 2, 5, 80}, false, 3, 1},
      {"a worse run changes nothing", 10, 1, false, {7, 0, 3, 80}, {7, 0, 3, 80}, false, 1, 0},
      {"a negative star count is none", 10, -1, false, {7, 0, 1, 80}, {7, 0, 1, 80}, false, 0, 0},
      {"a challenge run keeps no best", 999, 6, true, {7, 0, 1, 5}, {7, 0, 1, 5}, false, 0, 0},
  };
  for (const Case& c : cases) {
    RunTally tally;
    tally.score = c.score;
    tally.star = c.star;
    tally.challenge = c.challenge;
    RunRecordBefore before;
    before.song = c.before;
    // The 7 is the song's id and ends up in the best record even when there was none before. The
    // table is passed as a plain pointer and stays owned by the test, so it has to outlive the
    // call.
    const RunOutcome out = RunOutcome::Of(tally, 7, before, {1, levels.get()});
    EXPECT_EQ(out.best, c.best) << c.name;
    EXPECT_EQ(out.bestChanged, c.changed) << c.name;
    EXPECT_EQ(out.StarsShown(), c.shown) << c.name;
    EXPECT_EQ(out.crowns, c.crowns) << c.name;
  }
}

TEST(RunOutcomeTest, ExperienceAndLevelsFromATable) {
  const auto levels = Levels({100, 200, 300, 0});
  struct Case {
    const char* name;
    // expNext is the experience still missing to the next level, not the amount gathered so far;
    // it counts down.
    int score, perScore, level, expNext;
    int exp, levelAfter, expNextAfter;
    // Each level entered during the run, in rising order, without the level the run started on.
    std::vector<std::int32_t> reached;
  };
  // Two level-ups traced: 350 experience at level 1 with nothing counted yet starts from the need
  // of 100, leaving 250; level 2 takes 200, leaving 50; level 3 needs 300, so 250 are still
  // missing. With a divisor of 2 the same score gives 175: 100 reach level 2 and the other 75
  // bring its 200 down to 125. A stored count-down of 0 means "not started" at level 1 but
  // "finished" at level 3, where it stays 0.
  const std::vector<Case> cases = {
      {"a new player starts counting down from the first need", 40, 1, 1, 0, 40, 1, 60, {}},
      {"two level-ups in one run", 350, 1, 1, 0, 350, 3, 250, {2, 3}},
      {"the setting divides the score", 350, 2, 1, 0, 175, 2, 125, {2}},
      {"exactly the missing experience reaches the level", 60, 1, 1, 60, 60, 2, 200, {2}},
      {"a count-down above the level's need is cut to it", 10, 1, 2, 900, 10, 2, 190, {}},
      {"the top level stops at 0", 100000, 1, 3, 250, 100000, 3, 0, {}},
      {"at the top nothing moves", 500, 1, 3, 0, 500, 3, 0, {}},
      {"no score, no experience", 0, 1, 2, 150, 0, 2, 150, {}},
  };
  for (const Case& c : cases) {
    RunTally tally;
    tally.score = c.score;
    RunRecordBefore before;
    before.level = c.level;
    before.expNextLevel = c.expNext;
    const RunOutcome out = RunOutcome::Of(tally, 7, before, {c.perScore, levels.get()});
    EXPECT_EQ(out.experience, c.exp) << c.name;
    // An unchanged level is also what a failed calculation leaves behind, so the rows where
    // nothing moves would pass for the wrong reason without this check.
    EXPECT_TRUE(out.levelError.empty()) << c.name << ": " << out.levelError;
    EXPECT_EQ(out.level.level, c.levelAfter) << c.name;
    EXPECT_EQ(out.level.expNextLevel, c.expNextAfter) << c.name;
    EXPECT_EQ(out.level.reached, c.reached) << c.name;
  }
}

TEST(RunOutcomeTest, AMissingTableOrRowLeavesTheLevelWithAReason) {
  RunTally tally;
  tally.score = 500;
  RunRecordBefore before;
  before.level = 2;
  before.expNextLevel = 20;
  // A null table is an accepted input: the outcome carries a reason, and the level and count-down
  // come back as they were.
  const RunOutcome none = RunOutcome::Of(tally, 7, before, {1, nullptr});
  EXPECT_EQ(none.levelError, "the user-level table is not loaded");
  EXPECT_EQ(none.level.level, 2);
  EXPECT_EQ(none.level.expNextLevel, 20);
  EXPECT_TRUE(none.level.reached.empty());
  EXPECT_EQ(none.experience, 500) << "the experience is still worked out";

  // Level 3's row is missing: the run would pass through it, so nothing moves at all.
  const auto shortTable = Levels({100, 200});
  // The 500 experience covers the 20 missing at level 2 and has 480 left, which would enter level
  // 3 and need its row. The level 2 row alone is not enough to keep the first step.
  const RunOutcome cut = RunOutcome::Of(tally, 7, before, {1, shortTable.get()});
  EXPECT_FALSE(cut.levelError.empty());
  EXPECT_EQ(cut.level.level, 2);
  EXPECT_EQ(cut.level.expNextLevel, 20);
  EXPECT_TRUE(cut.level.reached.empty()) << "no level is paid for a half-done move";
}

TEST(RunOutcomeTest, QuestReportsForOrdinaryAndChallengeRuns) {
  const auto levels = Levels({100, 0});
  RunTally tally;
  tally.score = 321;
  tally.star = 4;
  tally.perfect = 17;
  tally.headphones = true;
  // The vectors are compared whole, so the order of the reports matters as well as their values.
  // Stars are reported as the full 4, not the 3 shown on screen.
  const std::vector<QuestReport> ordinary = {{DAILYQUEST_PARAM::HEADPHONE, 1},
                                             {DAILYQUEST_PARAM::STAR_SONG, 4},
                                             {DAILYQUEST_PARAM::SCORE, 321},
                                             {DAILYQUEST_PARAM::HIT_PERFECT, 17}};
  EXPECT_EQ(RunOutcome::Of(tally, 7, {}, {1, levels.get()}).quests, ordinary);

  // The same tally is reused with two switches changed. Without headphones that report is absent
  // rather than sent as 0, while the stars report of a challenge run stays in the list with 0
  // although the tally still holds 4.
  tally.headphones = false;
  tally.challenge = true;
  const std::vector<QuestReport> challenge = {{DAILYQUEST_PARAM::STAR_SONG, 0},
                                              {DAILYQUEST_PARAM::SCORE, 321},
                                              {DAILYQUEST_PARAM::HIT_PERFECT, 17}};
  EXPECT_EQ(RunOutcome::Of(tally, 7, {}, {1, levels.get()}).quests, challenge)
      << "a challenge run reports its score and hits but no stars";
}

}  // namespace
