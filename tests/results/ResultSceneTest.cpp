// The result screen after real and tabled runs: the best kept or not, stars and crowns,
// experience and level-ups with their pop-ups, the bad-play warning, a return from the ranking
// screen, challenge results, the buttons, and unset calls into other folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "player/FileUtilities.hpp"
#include "player/InfoPlayerInSong.hpp"
#include "progression/LivesManager.hpp"
#include "results/BestBadge.hpp"
#include "results/PopUpLevelUpScene.hpp"
#include "results/Types.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

using result_test::ResultTest;

// Fixture for the result screen, with helpers to count the recorded bus messages and to find the
// level-up pop-up.
class ResultSceneTest : public ResultTest {
 protected:
  // Counts over the whole recorded list, so a test that looks at a later run must clear messages
  // first.
  int Count(MessageBusType type) {
    int n = 0;
    for (MessageBusType t : messages) n += t == type ? 1 : 0;
    return n;
  }
  PopUpLevelUpScene* LevelUp() {
    return dynamic_cast<PopUpLevelUpScene*>(stack().Find("LevelUpPopUp"));
  }
};

TEST_F(ResultSceneTest, ARealRunKeepsANewBestAndALowerOneKeepsTheOldBest) {
  int rankingCalls = 0;
  // Stands in for the ranking server. It checks the song and the score inside the call and counts
  // the calls, so the test can tell that a run was sent even when no new best was stored.
  fakes.addOrUpdateMeScore = [&](std::int32_t id, std::int32_t, std::int32_t, std::int32_t score) {
    EXPECT_EQ(id, 7);
    EXPECT_GT(score, 0);
    ++rankingCalls;
  };
  fakes.InstallGameServer(manager().providers);
  PlayRun(40);
  // The expected values come from the counter the run filled, not from a fixed number, because a
  // real run's score is not written down in the test.
  const int firstScore = Counter::GetQuantity(Counter::KeyScore);
  ASSERT_GT(firstScore, 0);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->score, firstScore);
  EXPECT_TRUE(result->lastNewBest);
  EXPECT_TRUE(Shown(result->newBestBadge));
  EXPECT_FALSE(Shown(result->highScoreBadge));
  EXPECT_EQ(record().song_data.at(7).score, firstScore);
  EXPECT_EQ(record().LastSongPlayId(), 7);
  EXPECT_EQ(result->bestScoreLabel->text(), "Best " + std::to_string(firstScore));
  Frames(2);
  // The frames before this let queued messages arrive. A new best announces the change of the
  // player's data once.
  EXPECT_EQ(Count(MessageBusType::UserDataChanged), 1);
  EXPECT_EQ(rankingCalls, 1);
  // The score counts up from 0 after half a second, over one second.
  EXPECT_LT(result->ShownScore(), firstScore);
  // Long enough for the half-second wait and the one-second count, so the label must now show the
  // exact final score.
  Frames(120);
  EXPECT_EQ(result->scoreLabel->text(), std::to_string(firstScore));
  // The quest file has the run: an ADD quest of SCORE holds it.
  EXPECT_EQ(DailyQuestService::Instance().GetDailyQuest()->quest_data[0].value, firstScore);

  // Drops the first run's messages; otherwise the count of zero expected below could not hold.
  messages.clear();
  PlayRun(10);
  const int secondScore = Counter::GetQuantity(Counter::KeyScore);
  // Guards the test: the second part says something only if the shorter run really scored less.
  ASSERT_LT(secondScore, firstScore);
  result = OpenResult();
  EXPECT_FALSE(result->lastNewBest);
  EXPECT_FALSE(Shown(result->newBestBadge));
  EXPECT_FALSE(Shown(result->highScoreBadge)) << "a lower score is no high score";
  EXPECT_EQ(record().song_data.at(7).score, firstScore);
  EXPECT_EQ(result->bestScoreLabel->text(), "Best " + std::to_string(firstScore));
  Frames(2);
  // Nothing in the song record changed, so no change is announced.
  EXPECT_EQ(Count(MessageBusType::UserDataChanged), 0);
  EXPECT_EQ(rankingCalls, 2) << "the ranking still hears of the run";
  // Unlike the best score, the quest adds up: it holds the sum of both runs although the second
  // was lower.
  EXPECT_EQ(DailyQuestService::Instance().GetDailyQuest()->quest_data[0].value,
            firstScore + secondScore);

  // What the screen kept is on disk once the writer thread has written it.
  PlayerDataService::Instance().FlushWrites();
  // The flush before this puts the queued profile on disk; the restart then proves that the best
  // was stored and not just held in memory.
  Restart();
  Prepare();
  EXPECT_EQ(record().song_data.at(7).score, firstScore);
}

// A plain TEST, since BestBadgeFor() depends on its two numbers alone and needs no screen or
// player. The cases sit on both sides of each limit: one above the best, equal, one below, and
// zero.
TEST(BestBadgeTest, OnlyAScoreAboveTheBestAndAboveZeroIsANewBest) {
  struct Case {
    int best, score;
    BestBadge badge;
  };
  const Case cases[] = {
      {0, 0, BestBadge::None},           // a first play without a point
      {0, 1, BestBadge::NewBest},        // a first play with points
      {100, 101, BestBadge::NewBest},    // beaten by one
      {100, 100, BestBadge::HighScore},  // tied
      {100, 99, BestBadge::None},        // not beaten
      {100, 0, BestBadge::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BestBadgeFor(c.best, c.score), c.badge) << c.best << " then " << c.score;
  }
}

TEST_F(ResultSceneTest, AFirstRunWithoutAPointShowsNoBadge) {
  PlayRun(0);
  // Makes sure that a run without notes hit really ends at 0, the edge where score and missing
  // best are equal and a tie badge could appear.
  ASSERT_EQ(Counter::GetQuantity(Counter::KeyScore), 0);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(Shown(result->newBestBadge));
  EXPECT_FALSE(Shown(result->highScoreBadge));
}

TEST_F(ResultSceneTest, StarsAboveThreeAreCrownsOnTheSongTile) {
  struct Case {
    int star;
    int crown;
    int starsLit;
    int crownsShown;
  };
  // Stars above three turn into crowns: 5 gives 2 and 6 gives 3, while 3 gives none.
  const Case cases[] = {{5, 2, 0, 2}, {2, 0, 2, 0}, {3, 0, 3, 0}, {6, 3, 0, 3}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    // Starts each case with a fresh player, so a record from the case before cannot influence the
    // stored stars and crowns.
    TearDown();
    SetUp();
    FakeRun(100, c.star);
    ResultSceneController* result = OpenResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->star, c.star);
    EXPECT_EQ(result->crown, c.crown);
    // The stored star count is not cut to three; the record keeps 5 next to its 2 crowns.
    EXPECT_EQ(record().song_data.at(7).star, c.star) << "the full count is stored";
    EXPECT_EQ(record().song_data.at(7).crown, c.crown);
    int crowns = 0;
    int starsShown = 0;
    for (host::UISprite* s : result->crownIcons) crowns += Shown(s) ? 1 : 0;
    for (host::UISprite* s : result->starIcons) starsShown += Shown(s) ? 1 : 0;
    EXPECT_EQ(crowns, c.crownsShown) << "star " << c.star;
    // Stars and crowns exclude each other. Without crowns all three star icons are visible, even
    // for a run with 0 stars; with crowns none is.
    EXPECT_EQ(starsShown, c.crown > 0 ? 0 : 3) << "star " << c.star;
  }
}

TEST_F(ResultSceneTest, ExperienceIsTheScoreOverTheSettingAndEachLevelPaysOnce) {
  // One run and its outcome: missing is the experience still needed for the next level, ruby the
  // sum of the level rewards, levels the ones reached in order.
  struct Case {
    const char* name;
    int perScore;
    int score;
    int level;
    int missing;
    int ruby;
    std::vector<std::int32_t> levels;
  };
  // need 100, 200, 300 ...; rewards of levels 2, 3, 4: 7, 11, 13.
  const std::vector<Case> cases = {
      {"250 at 1 per point", 1, 250, 2, 50, 7, {2}},
      {"250 at 2 per point", 2, 250, 2, 175, 7, {2}},
      {"99 at 1: no level", 1, 99, 1, 1, 0, {}},
      {"two levels", 1, 350, 3, 250, 7 + 11, {2, 3}},
      {"three levels", 1, 650, 4, 350, 7 + 11 + 13, {2, 3, 4}},
      {"setting 0 counts as 1", 0, 100, 2, 200, 7, {2}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // Set after SetUp() and before the screen opens, as the experience is worked out while
    // opening. The value 0 is among the cases because it would otherwise be a division by zero.
    ConfigManager::Instance().GameConfigs().valueExpPerScore = c.perScore;
    record().ExpNextLevel(100);
    FakeRun(c.score, 1);
    ResultSceneController* result = OpenResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->lastLevelsReached, c.levels) << c.name;
    EXPECT_EQ(record().level, c.level) << c.name;
    EXPECT_EQ(record().exp_next_level, c.missing) << c.name;
    EXPECT_EQ(record().ruby, c.ruby) << c.name;
    Frames(2);
    // One message for each level paid: a run that jumps three levels announces the diamonds three
    // times, and a run without a level not at all.
    EXPECT_EQ(Count(MessageBusType::DiamondChanged), static_cast<int>(c.levels.size())) << c.name;
    EXPECT_EQ(stack().IsOpen("LevelUpPopUp"), !c.levels.empty()) << c.name;
  }
}

TEST_F(ResultSceneTest, TwoLevelUpsChainTwoPopUpsInOrderWithTheSongsEachUnlocks) {
  // 100 missing and 350 gained: level 2 takes 100, level 3 takes 200, and 50 are left over.
  record().ExpNextLevel(100);
  FakeRun(350, 1);
  OpenResult();
  // Both rewards are already in the record before the first pop-up is collected, so closing the
  // game between the pop-ups loses none of them.
  ASSERT_EQ(record().ruby, 7 + 11);
  PopUpLevelUpScene* popup = LevelUp();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(stack().topScene(), "LevelUpPopUp");
  EXPECT_EQ(popup->shownLevel, 2);
  EXPECT_EQ(popup->captionLabel->text(), "Level 2");
  EXPECT_EQ(popup->rubyLabel->text(), "+7 diamonds");
  EXPECT_EQ(popup->ShownSongs(), (std::vector<std::string>{"Song 21", "Song 22"}));
  EXPECT_TRUE(Shown(popup->unlockCaption));

  // Collecting closes this pop-up and opens the one for the next level; the 30 frames give both
  // time to happen.
  popup->collectButton->Click();
  Frames(30);
  ASSERT_EQ(stack().topScene(), "LevelUpPopUp") << "the next level's pop-up";
  // The pointer was not fetched again: the same scene object is filled anew for level 3, so its
  // labels and song list must not keep anything from level 2.
  EXPECT_EQ(popup->shownLevel, 3);
  EXPECT_EQ(popup->rubyLabel->text(), "+11 diamonds");
  EXPECT_TRUE(popup->ShownSongs().empty());
  EXPECT_FALSE(Shown(popup->unlockCaption)) << "level 3 unlocks no song";
  EXPECT_EQ(record().ruby, 7 + 11) << "the pop-ups only show what was paid";

  popup->collectButton->Click();
  Frames(30);
  EXPECT_FALSE(stack().IsOpen("LevelUpPopUp")) << "collecting the last closes the chain";
  EXPECT_EQ(stack().topScene(), "ResultUI");
  EXPECT_EQ(record().ruby, 7 + 11);
}

TEST_F(ResultSceneTest, TheBadPlayWarningOpensAtMostOnceAndOnlyWithEnoughNotes) {
  // One run's notes by quality, whether the warning must open after it, and the mark left in the
  // settings.
  struct Run {
    int perfect, good, bad;
    bool opens;
    const char* mark;  // "BADPERCENT" after the run
  };
  struct Case {
    const char* name;
    std::vector<Run> runs;
  };
  // The warning needs enough notes and at least 15 % bad ones. 12 of 60 is 20 % and opens it; 5 of
  // 60 is about 8 % and does not, but still settles the matter. 40 notes settle nothing, so the
  // run of 60 after them is judged: 20 bad are 33 %.
  const std::vector<Case> cases = {
      {"20 % bad of 60 notes, then more bad runs",
       {{40, 8, 12, true, "NOTED"}, {10, 10, 50, false, "NOTED"}, {0, 0, 80, false, "NOTED"}}},
      {"40 notes: too few to judge, then a bad run of 60",
       {{20, 10, 10, false, ""}, {30, 10, 20, true, "NOTED"}}},
      {"a good first run of 60 decides it for ever",
       {{50, 5, 5, false, "NOTED"}, {0, 0, 60, false, "NOTED"}}},
      {"exactly 15 % of 100", {{70, 15, 15, true, "NOTED"}}},
  };
  for (const Case& c : cases) {
    // A fresh player for each case, but not between the runs of one case, because the mark has to
    // carry over from run to run.
    TearDown();
    SetUp();
    for (const Run& r : c.runs) {
      FakeRun(10, 1, r.perfect, r.good, r.bad);
      ResultSceneController* result = OpenResult();
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->badPopupOpened, r.opens) << c.name;
      EXPECT_EQ(stack().IsOpen("BadMessagePopup"), r.opens) << c.name;
      EXPECT_EQ(host::Settings::GetString("BADPERCENT"), r.mark) << c.name;
      // Closes the warning before the next run, or IsOpen() would still find it there and report
      // it as opened again.
      if (stack().IsOpen("BadMessagePopup")) {
        stack().Close(true);
        Frames(1);
      }
    }
  }
}

TEST_F(ResultSceneTest, AReturnFromTheRankingScreenAddsNothing) {
  ConfigManager::Instance().GameConfigs().valueExpPerScore = 1;
  record().ExpNextLevel(100);
  // With an id set the player counts as logged in, so the leaderboard button leads to the ranking
  // screen instead of the login.
  record().facebook_id = "fb-1";
  PlayRun(30);
  const int score = Counter::GetQuantity(Counter::KeyScore);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->lastNewBest);
  // A copy, not a reference: it must keep the figures from the first showing while the live record
  // could change.
  const PlayerDataModel after = record();
  const int questValue = DailyQuestService::Instance().GetDailyQuest()->quest_data[0].value;
  // Whether a level was reached depends on the real run's score, so the pop-up is closed if it is
  // there; it would otherwise lie over the result screen.
  if (stack().IsOpen("LevelUpPopUp")) stack().Close(true);
  Frames(1);

  result->leaderboardButton->Click();
  Frames(2);
  ASSERT_EQ(stack().currentScreen(), "LevelRanking");
  // Opens the result screen without a new run. The counters still hold the old score, so the
  // screen itself has to know that this run's experience was given.
  manager().OpenScene(Scenes::ResultUI);
  Frames(2);
  ASSERT_EQ(stack().currentScreen(), "ResultUI");
  EXPECT_TRUE(result->lastLevelsReached.empty());
  EXPECT_FALSE(stack().IsOpen("LevelUpPopUp"));
  EXPECT_EQ(record().level, after.level);
  EXPECT_EQ(record().exp_next_level, after.exp_next_level) << "no experience again";
  EXPECT_EQ(record().ruby, after.ruby);
  EXPECT_EQ(record().song_data.at(7).score, score);
  // The score now meets its own stored best, which is a tie and no longer a new best. That is why
  // the high-score badge is shown instead.
  EXPECT_FALSE(result->lastNewBest);
  EXPECT_TRUE(Shown(result->highScoreBadge));
  // As the game always did, the quests hear of the run again.
  EXPECT_EQ(DailyQuestService::Instance().GetDailyQuest()->quest_data[0].value, 2 * questValue);
}

TEST_F(ResultSceneTest, TheChallengeBestScoreIsKeptPerModeAndOnlyWhenBeaten) {
  struct Step {
    GameMode mode;
    int score;
    bool best;
  };
  // The steps share one stored record and depend on their order. Beginner goes 500, a tie, 499 and
  // 501; skilled then succeeds with just 10 because its best is separate. A first score of 0 is no
  // best, but 1 is.
  const Step steps[] = {
      {GameMode::CHALLENGE_BEGINNER, 500, true},  {GameMode::CHALLENGE_BEGINNER, 500, false},
      {GameMode::CHALLENGE_BEGINNER, 499, false}, {GameMode::CHALLENGE_BEGINNER, 501, true},
      {GameMode::CHALLENGE_SKILLED, 10, true},    {GameMode::CHALLENGE_MASTER, 0, false},
      {GameMode::CHALLENGE_MASTER, 1, true},
  };
  FakeRun(1, 1);
  // A normal run is used just to get an open screen, whose check is then called directly with
  // other modes and scores.
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  for (const Step& s : steps) {
    const std::string before = host::Settings::GetString("CHALLENGE_MYSCORE");
    TessaroGameplayData::Instance().gameMode = s.mode;
    EXPECT_EQ(result->checkChallengeBestScore(s.score), s.best)
        << static_cast<int>(s.mode) << " " << s.score;
    // A score that is no best must leave the stored text unchanged to the letter. With no record
    // stored yet there is nothing to compare.
    if (!s.best && !before.empty()) {
      EXPECT_EQ(host::Settings::GetString("CHALLENGE_MYSCORE"), before) << "nothing stored";
    }
  }
  ChallengeBestScore stored;
  ASSERT_TRUE(FileUtilities::JSONSerializer::PopulateObject(
      host::Settings::GetString("CHALLENGE_MYSCORE"), stored));
  EXPECT_EQ(stored.beginner, 501);
  EXPECT_EQ(stored.skilled, 10);
  EXPECT_EQ(stored.master, 1);
  // A damaged record is started again by the next run.
  host::Settings::SetString("CHALLENGE_MYSCORE", "{not json");
  // Skilled stood at 10, so 3 would not beat it. It counts as a best here because the unreadable
  // record is dropped and all modes start over.
  TessaroGameplayData::Instance().gameMode = GameMode::CHALLENGE_SKILLED;
  EXPECT_TRUE(result->checkChallengeBestScore(3));
}

TEST_F(ResultSceneTest, AChallengeRunShowsTheModeAndTheGlobalPlaceFromTheBackend) {
  FakeProviders& hooks = fakes;
  // Installed before the hooks below are filled, so the installed calls have to look a hook up
  // when they are made and not copy it now.
  fakes.InstallGameServer(manager().providers);
  std::string askedType;
  int askedScore = -1;
  int posted = -1;
  // The two callbacks are kept rather than called at once, which lets the test look at the waiting
  // text first and then answer or fail at a moment of its choosing.
  std::function<void(const std::string&)> answer;
  std::function<void(const std::string&)> fail;
  hooks.challengeTotalUser = [] { return 1200; };
  hooks.challengePostScore = [&](std::int32_t s) { posted = s; };
  hooks.sortGlobally = [&](std::int32_t score, std::int32_t total, const std::string& type,
                           std::function<void(const std::string&)> ok,
                           std::function<void(const std::string&)> bad) {
    EXPECT_EQ(total, 1200);
    askedScore = score;
    askedType = type;
    answer = std::move(ok);
    fail = std::move(bad);
  };
  FakeRun(321, 2, 0, 0, 0, GameMode::CHALLENGE_SKILLED);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->titleLabel->text(), "SKILLED");
  for (host::UISprite* s : result->starIcons) EXPECT_FALSE(Shown(s));
  EXPECT_FALSE(Shown(result->levelRankingPanel));
  // Read straight after opening: a challenge score stands there in full, where a normal run's
  // label is still counting up.
  EXPECT_EQ(result->scoreLabel->text(), "321");
  EXPECT_EQ(askedScore, 321);
  EXPECT_EQ(askedType, "skilled");
  EXPECT_EQ(posted, 321);
  EXPECT_TRUE(result->lastNewBest);
  EXPECT_EQ(result->playersGloballyLabel->text(), "Counting players...");
  // Calling an empty std::function throws, so the test stops here if the screen did not ask for
  // the place.
  ASSERT_TRUE(answer);
  // Spaces around the number and the thousands comma are removed, and the result is shown with two
  // decimals: 1234.50.
  answer(" 1,234.5 ");
  EXPECT_EQ(result->playersGloballyLabel->text(), "Better than 1234.50% of players");
  fail("timeout");
  // The failure text replaces whatever the label showed, here even an earlier answer.
  EXPECT_EQ(result->playersGloballyLabel->text(), "No ranking right now");
  // Experience and quests count challenge runs too.
  EXPECT_EQ(DailyQuestService::Instance().GetDailyQuest()->quest_data[0].value, 321);
  EXPECT_TRUE(record().song_data.count(7) == 0 || record().song_data.at(7).score == 0)
      << "a challenge run keeps no song record";
}

TEST_F(ResultSceneTest, TheGlobalLineAndShortNamesFollowTheirRules) {
  // The answer goes in place of a single dash, with two decimals: "Top -%" and 12.345 give "Top
  // 12.35%", and exponents such as -3e1 are read too. If the answer is not a number, or the text
  // has no dash or more than one, the answer is shown alone and unchanged.
  const std::vector<std::tuple<std::string, std::string, std::string>> globally = {
      {"Top -%", "12.345", "Top 12.35%"}, {"Top -%", "-3e1", "Top -30.00%"},
      {"Top -%", "abc", "abc"},           {"no dash", "5", "5"},
      {"two-dash-es", "5", "5"},
  };
  for (const auto& [text, answer, shown] : globally) {
    EXPECT_EQ(ResultSceneController::GloballyText(text, answer), shown) << text << " " << answer;
  }
  // Thirteen characters is the longest name shown whole. One with fourteen keeps its first
  // thirteen and gets three dots, so a shortened name can be longer than the original.
  EXPECT_EQ(ResultSceneController::ShortName("Thirteen char"), "Thirteen char");
  EXPECT_EQ(ResultSceneController::ShortName("Fourteen chars"), "Fourteen char...");
}

TEST_F(ResultSceneTest, ReplayNeedsALifeAndShowsAnAdEverySecondReplay) {
  int ads = 0;
  fakes.showFullScreenAd = [&] { ++ads; };
  fakes.InstallAds(manager().providers);
  FakeRun(10, 1);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  ads = 0;  // the screen's own opening ad is the scene manager's
  // Without a life the button opens the lives pop-up, and the press must not move the ad counter.
  record().Life(0);
  result->replayButton->Click();
  Frames(30);
  EXPECT_TRUE(stack().IsOpen("LivesPopup"));
  EXPECT_EQ(stack().currentScreen(), "ResultUI") << "no game without a life";
  EXPECT_EQ(host::Settings::GetInt("Add", 0), 0) << "not counted towards the ad";
  // The lives pop-up has to go before the next press, as the replay is tried again on the same
  // screen.
  stack().Close(true);
  Frames(1);

  record().Life(5);
  TessaroGameplayData::Instance().gameMode = GameMode::CHALLENGE_MASTER;
  result->replayButton->Click();
  // The first press has already begun to leave the screen, so a second one must be ignored.
  // Counted twice, it would reach the ad after a single replay.
  result->Replay();  // a double click's second press, in the same frame
  Frames(30);
  EXPECT_EQ(stack().currentScreen(), "MainGame");
  EXPECT_EQ(host::Settings::GetInt("Add", 0), 1) << "a double click counts once";
  EXPECT_EQ(ads, 0);
  // The run's mode decides which start button is imitated, so a replayed challenge begins as a
  // challenge again.
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Challenge_master);

  TessaroGameplayData::Instance().gameMode = GameMode::NORMAL;
  result = OpenResult();
  // Opening the result screen again may show an ad of its own; the count is set back so that just
  // the replay's ad is measured.
  ads = 0;
  result->replayButton->Click();
  Frames(30);
  EXPECT_EQ(ads, 1) << "the second replay shows the ad";
  // Showing the ad starts the count over, so the next one comes after two more replays.
  EXPECT_EQ(host::Settings::GetInt("Add", 0), 0);
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Normal);
}

TEST_F(ResultSceneTest, TheMenuButtonLeadsToTheSongListOrTheChallengeList) {
  FakeRun(10, 1);
  OpenResult()->homeButton->Click();
  Frames(30);
  EXPECT_EQ(stack().currentScreen(), "SongList");
  // The mode of the last run decides where the same button leads, so the second run is a
  // challenge.
  FakeRun(10, 1, 0, 0, 0, GameMode::CHALLENGE_BEGINNER);
  OpenResult()->homeButton->Click();
  Frames(30);
  EXPECT_EQ(stack().currentScreen(), "ChallengeListUI");
}

TEST_F(ResultSceneTest, CallsIntoPartsNotYetConnectedDoNothingAndAreLoggedOnce) {
  // No game server or ads are installed in this test, so the buttons below meet providers that are
  // not set.
  FakeRun(10, 1);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  result->shareButton->Click();
  result->shareButton->Click();
  result->videoButton->Click();
  // Without a Facebook id the ranking button tries to log in; the label says so although the login
  // call is not connected, and the screen stays open.
  result->leaderboardButton->Click();  // not logged in: the social login
  Frames(2);
  EXPECT_EQ(result->rankLabel->text(), "Logging in...");
  // Two presses on share, one line in the log: a missing provider is reported the first time and
  // stays quiet afterwards.
  const int shareLines = log.Count("the share component (post a screenshot)");
  EXPECT_EQ(shareLines, 1);
  // The reward video and the login come from the clicks above. The ranking call has no click:
  // opening the result screen makes it.
  for (const char* name :
       {"the reward video for diamonds", "the social login (GlobalService.LoginFacebook)",
        "the ranking service (AddorUpdateMeScore)"}) {
    EXPECT_TRUE(manager().providers.WasMissing(name)) << name;
  }
  EXPECT_EQ(stack().currentScreen(), "ResultUI");
}

TEST_F(ResultSceneTest, ALoggedInPlayerSeesTheRankOrThePlayerJustBeaten) {
  FakeProviders& hooks = fakes;
  fakes.InstallGameServer(manager().providers);
  record().facebook_id = "fb-1";
  // The fakes below capture these two variables by reference, so changing them changes the next
  // answer without installing anything again.
  std::optional<InfoPlayerInSong> beaten;
  int rank = 0;
  hooks.rankingIsInit = [] { return true; };
  hooks.beatenPlayerName = [&](std::int32_t) -> std::optional<std::string> {
    if (!beaten) return std::nullopt;
    return beaten->player_name;
  };
  // The service counts places from 0 and the screen adds one: 0 is shown as 1 with "First place!",
  // and 4 as 5 with "Your rank".
  hooks.rankMeBySong = [&](std::int32_t) { return rank; };
  FakeRun(10, 1);
  ResultSceneController* result = OpenResult();
  EXPECT_EQ(result->rankCaption->text(), "First place!");
  EXPECT_EQ(result->rankLabel->text(), "1");
  rank = 4;
  // The screen does not ask again by itself here; the new rank appears when the panel is
  // refreshed.
  result->RefreshLevelRanking();
  EXPECT_EQ(result->rankCaption->text(), "Your rank");
  EXPECT_EQ(result->rankLabel->text(), "5");
  // A beaten player takes precedence over the rank: the panel with the name is shown and the rank
  // hidden, although the rank is still 4. The name is cut to thirteen characters and three dots.
  beaten = InfoPlayerInSong("p2", "A rather long player name", 0, 3, 900);
  result->RefreshLevelRanking();
  EXPECT_TRUE(Shown(result->youBeatPanel));
  EXPECT_FALSE(Shown(result->rankLabel));
  EXPECT_EQ(result->youBeatName->text(), "A rather long...");
}

}  // namespace
