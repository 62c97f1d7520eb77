// Journeys that pay or spend: diamonds, lives, quests and rewards, each played through the real
// game from process start with injected input, and the stored files read back with the game's
// own decoders to the exact figure.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/GameConsts.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/journeys/PlayerJourneyFixture.hpp"
#include "tests/support/TestWebServer.hpp"

namespace {

using namespace journey_test;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The day's quests as stored, read with the game's own decoder; nullptr when unreadable.
std::unique_ptr<DailyQuestModel> StoredQuests(const fs::path& data) {
  std::string error;
  return DailyQuestService::DecodeQuests(
      ReadAll(data / std::string(GameConsts::USER_DATA_DAILYQUEST)), &error);
}

const QuestElementModel* Quest(const DailyQuestModel& set, std::int32_t id) {
  for (const QuestElementModel& quest : set.quest_data) {
    if (quest.id == id) return &quest;
  }
  return nullptr;
}

// A double tap on the offer's price: the second tap lands while the offer fades out and must
// neither pay again nor spend the run's next continue, so the next miss offers it once more.
TEST_F(PlayerJourney, ADoubleTapOnTheContinuePricePaysOnce) {
  FirstStart();
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->ruby = 50;
  StoreProfile(*prepared);

  Play(
      "wait-scene MainGame within 30\nwait-scene ContinuePopup within 60\nwait 0.5\n"
      "click x 3 within 5\nclick x 3 within 1\n"
      "wait 1\nexpect-scene MainGame\n"
      "wait-scene ContinuePopup within 60\nclick No thanks within 5\n"
      "wait-scene ResultUI within 20\nwait 1\nquit\n",
      {"--song", "lullaby", "--bot", "perfect", "--miss-at", "20", "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_EQ(Count(ReadAll(data / "analytics" / "events.jsonl"), "\"Continue Game\""), 1);
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, 50 - 3);
  EXPECT_EQ(stored->rubies_spend, prepared->rubies_spend - 3);
}

// A game server on loopback that offers two weekly rewards until they are acknowledged, and
// records every acknowledgement. The requests come on the server's threads.
class RewardServer {
 public:
  RewardServer() : server_(fs::temp_directory_path()) {
    using Headers = std::map<std::string, std::string>;
    using Answer = testing_support::TestWebServer::PostAnswer;
    server_.OnPost("/parse/users", [](const std::string&, const Headers&) {
      return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
    });
    server_.OnPost("/parse/functions/CheckReward", [this](const std::string&, const Headers&) {
      std::lock_guard lock(mutex_);
      std::string list;
      for (const auto& [id, element] : offered_) {
        if (acked_.find("\"" + id + "\"") != std::string::npos) continue;
        list += (list.empty() ? "" : ",") + element;
      }
      return Answer{200, R"({"result":[)" + list + "]}"};
    });
    server_.OnPost("/parse/functions/AckReward", [this](const std::string& body, const Headers&) {
      std::lock_guard lock(mutex_);
      acked_ += body + "\n";
      ++ackCalls_;
      return Answer{200, R"({"result":{"acked":1}})"};
    });
  }
  std::vector<std::string> Args() const {
    return {"--server-url", server_.BaseUrl() + "parse", "--server-app-id", "app", "--server-key",
            "key"};
  }
  std::string acked() const {
    std::lock_guard lock(mutex_);
    return acked_;
  }
  int ackCalls() const {
    std::lock_guard lock(mutex_);
    return ackCalls_;
  }
  int checks() const { return server_.RequestCount("/parse/functions/CheckReward"); }

 private:
  testing_support::TestWebServer server_;
  mutable std::mutex mutex_;
  const std::vector<std::pair<std::string, std::string>> offered_ = {
      {"week-b", R"({"challengeType":"beginner","ruby":40,"rewardId":"week-b"})"},
      {"week-s", R"({"challengeType":"skilled","ruby":100,"rewardId":"week-s"})"}};
  std::string acked_;
  int ackCalls_ = 0;
};

// Two modes pay in one week: one pop-up shows both rewards one after the other, the back key
// pays the first as Collect pays the second, and the server hears of exactly those two.
TEST_F(PlayerJourney, TwoWeeklyRewardsAreBothPaidAndAcknowledged) {
  RewardServer server;
  FirstStart(server.Args());
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);

  const auto first = tmp / "first.png";
  const auto second = tmp / "second.png";
  Play(
      "wait-scene HomeUI within 60\nwait 0.5\nkey Escape\nwait 0.5\n"
      "open ChallengeListUI\nwait-scene WeeklyReward within 20\nwait 0.5\nscreenshot " +
          first.string() + "\nkey Escape\nwait 0.5\nexpect-scene WeeklyReward\nscreenshot " +
          second.string() +
          "\nclick Collect within 5\nwait 1\nexpect-scene ChallengeListUI\nwait 1\nquit\n",
      server.Args());
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_TRUE(fs::is_regular_file(second));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, prepared->ruby + 40 + 100);
  EXPECT_EQ(stored->rubies_achive, prepared->rubies_achive + 40 + 100);
  EXPECT_EQ(server.ackCalls(), 2) << server.acked();
  EXPECT_NE(server.acked().find(R"("reward_ids":["week-b"])"), std::string::npos) << server.acked();
  EXPECT_NE(server.acked().find(R"("reward_ids":["week-s"])"), std::string::npos) << server.acked();
  EXPECT_FALSE(fs::exists(data / "WeeklyRewardPaid")) << "every payment acknowledged";
}

// A run's perfect hits are reported last in the result sequence: they are on the disk while
// the result screen is up, so a game killed there (or quit from the song list) keeps them.
// Tuesday's first tier holds the perfect-hits quest (id 202, quests.tsv).
TEST_F(PlayerJourney, ARunsPerfectHitsAreStoredBeforeTheGameIsClosed) {
  FirstStart({"--clock", "2026-12-22T10:00:00"});
  ChildProcess run;
  const auto shot = tmp / "result.png";
  Start(run,
        "wait-scene MainGame within 30\nclick No thanks within 60\nwait-scene ResultUI within 20\n"
        "screenshot " +
            shot.string() + "\nwait 3600\nquit\n",
        {"--clock", "2026-12-22T10:05:00", "--song", "lullaby", "--bot", "perfect", "--miss-at",
         "20"});
  std::unique_ptr<DailyQuestModel> stored;
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < limit) {
    if (fs::is_regular_file(shot)) {
      stored = StoredQuests(data);
      const QuestElementModel* perfect = stored ? Quest(*stored, 202) : nullptr;
      if (perfect != nullptr && perfect->value > 0) break;
    }
    std::this_thread::sleep_for(50ms);
  }
  run.Signal(SIGKILL);
  run.Wait(10s);
  ASSERT_TRUE(fs::is_regular_file(shot)) << run.Describe();
  EXPECT_NE(run.err().find("after 19 presses"), std::string::npos) << run.Describe();
  stored = StoredQuests(data);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->day_of_week, "TUESDAY");
  const QuestElementModel* perfect = Quest(*stored, 202);
  ASSERT_NE(perfect, nullptr);
  // The test player's 19 presses were all perfect.
  EXPECT_EQ(perfect->value, 19);
}

// Starts of the game with its clock and zone moved between them, after a first start on a
// Tuesday morning that left 3 lives and a recharge from 10:00: the clock set back a day keeps
// Tuesday's set and neither refills nor recharges the lives; the zone moved east past midnight
// gives Wednesday's set (and the closed hours' lives, up to the cap); the zone moved back west
// keeps it, so no day's quests come twice in one real day.
TEST_F(PlayerJourney, TheClockAndZoneMovedBetweenStartsPayNoDayTwice) {
  FirstStart({"--clock", "2026-12-22T10:00:00"});
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->life = 3;
  prepared->sync_local_data->last_update_turn = DateTimeTicks::FromCivil(2026, 12, 22, 10, 0, 0);
  StoreProfile(*prepared);
  auto home = [this](const std::string& clock) {
    ChildProcess start;
    ASSERT_EQ(start.Start(Args({"--until-home", "--clock", clock}), Env()), "");
    ASSERT_TRUE(start.Wait(90s)) << start.Describe();
    ASSERT_EQ(start.exitCode(), 0) << start.Describe();
  };
  struct Step {
    const char* what;
    const char* zone;
    const char* clock;  // UTC
    const char* day;    // of the stored set
    bool sameSet;       // the set of the start before
    int lives;
  };
  const Step steps[] = {
      {"the clock set back to Monday", "UTC", "2026-12-21T09:00:00", "TUESDAY", true, 3},
      {"Tuesday a minute on", "UTC", "2026-12-22T10:01:00", "TUESDAY", true, 3},
      {"the zone two hours east: Wednesday 01:00", "Etc/GMT-2", "2026-12-22T23:00:00", "WEDNESDAY",
       false, 30},
      {"the zone back: Tuesday 23:10", "UTC", "2026-12-22T23:10:00", "WEDNESDAY", true, 30},
  };
  auto first = StoredQuests(data);
  ASSERT_NE(first, nullptr);
  std::int64_t start = first->time_start;
  for (const Step& step : steps) {
    zone = step.zone;
    home(step.clock);
    if (HasFatalFailure()) return;
    auto set = StoredQuests(data);
    ASSERT_NE(set, nullptr) << step.what;
    EXPECT_EQ(set->day_of_week, step.day) << step.what;
    EXPECT_EQ(set->time_start == start, step.sameSet) << step.what;
    start = set->time_start;
    auto stored = StoredProfile();
    ASSERT_NE(stored, nullptr) << step.what;
    EXPECT_EQ(stored->life, step.lives) << step.what;
  }
  EXPECT_GT(StoredProfile()->clock_mark, DateTimeTicks::FromCivil(2026, 12, 23, 1, 0, 0));
}

// A replay that brings a full-screen ad over the game screen: keys pressed while the ad is up
// (the start key and lane keys) must not start the run behind it; once the ad is closed the
// start key starts it. Every second replay shows the ad ("Add" counts them).
TEST_F(PlayerJourney, KeysUnderAFullScreenAdDoNotStartTheRun) {
  fs::create_directories(data / "config");
  std::ofstream(data / "config" / "settings.json") << R"({"Add":1})";
  const auto under = tmp / "under.png";
  Play(
      "wait-scene MainGame within 30\nwait 2\nkey Space\nclick No thanks within 60\n"
      "wait-scene ResultUI within 20\nwait 3.5\nclick X within 5\nwait 0.5\n"
      "click Replay within 10\nwait 3\nkey Space\nkey D\nkey F\nwait 6\nscreenshot " +
          under.string() +
          "\nclick X within 5\nwait 0.5\nexpect-scene MainGame\nkey Space\n"
          "wait-scene ContinuePopup within 60\nquit\n",
      {"--song", "lullaby"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_TRUE(fs::is_regular_file(under));
  // Two runs, each started by its own key press: none ended while the ad was up.
  EXPECT_EQ(Count(child->err(), "Run over"), 2) << child->err();
  // The replay's run gets going only after the picture taken under the ad (the keys pressed
  // under it started the run there, and lost it before the ad was closed).
  const std::string& log = child->err();
  const auto shot = log.find("Screenshot written to " + under.string());
  ASSERT_NE(shot, std::string::npos) << log;
  const auto replay = log.find("Song start", log.find("Song start") + 1);
  ASSERT_NE(replay, std::string::npos) << log;
  const auto going = log.find("Run going", replay);
  ASSERT_NE(going, std::string::npos) << log;
  EXPECT_GT(going, shot) << "the replay's run started under the ad\n" << log;
}

// Wednesday's first tier asks for headphones (id 301, quests.tsv), which a desktop cannot tell
// apart: a run played to its result with the sound on does it, so the later tiers open.
TEST_F(PlayerJourney, TheHeadphoneQuestIsDoneByARunWithTheSoundOn) {
  FirstStart({"--clock", "2026-12-23T10:00:00"});
  Play(
      "wait-scene MainGame within 30\nclick No thanks within 60\nwait-scene ResultUI within 20\n"
      "wait 1\nquit\n",
      {"--clock", "2026-12-23T10:05:00", "--song", "lullaby", "--bot", "perfect", "--miss-at", "20",
       "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  auto stored = StoredQuests(data);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->day_of_week, "WEDNESDAY");
  const QuestElementModel* headphone = Quest(*stored, 301);
  ASSERT_NE(headphone, nullptr);
  EXPECT_EQ(headphone->value, 1);
  EXPECT_EQ(headphone->status, DailyQuestStatus::Finished);
}

// The pause menu during the tutorial: Resume and the song list, but no Restart, which would
// keep the tutorial's counters and shift its guided stops. The journey's click on "Restart"
// finds no such button; the pause menu of the real run that follows offers it.
TEST_F(PlayerJourney, ThePauseMenuOffersNoRestartDuringTheTutorial) {
  const auto paused = tmp / "paused.png";
  Play(
      "wait-scene OnBoarding within 60\nwait 2\nclick Play now within 5\n"
      "wait-scene MainGame within 30\nwait 4\nkey Escape\nwait 0.5\nscreenshot " +
          paused.string() +
          "\nclick Resume within 5\nwait 0.5\nkey Escape\nwait 0.5\n"
          "click Restart within 1\nquit\n",
      {"--bot", "perfect"});
  EXPECT_TRUE(fs::is_regular_file(paused));
  EXPECT_EQ(child->exitCode(), 3) << child->Describe();
  EXPECT_NE(child->err().find("no button \"Restart\""), std::string::npos) << child->Describe();
  EXPECT_NE(child->err().find("Run paused"), std::string::npos);
}

// The test player on a player's record: without a data folder of its own the game refuses to
// start, says why, and leaves the default data folder as it was (here an empty home's).
TEST_F(PlayerJourney, TheTestPlayerNeverPlaysOnThePlayersDefaultDataFolder) {
  const fs::path home = tmp / "home";
  fs::create_directories(home);
  ChildProcess run;
  ASSERT_EQ(run.Start({TILES_EXE, "--headless", "--song", "lullaby", "--bot", "perfect",
                       "--miss-at", "1500"},
                      {{"HOME", home.string()},
                       {"XDG_DATA_HOME", (home / "data").string()},
                       {"XDG_CONFIG_HOME", (home / "config").string()},
                       {"TILES_DATA_DIR", std::nullopt}}),
            "");
  ASSERT_TRUE(run.Wait(30s)) << run.Describe();
  EXPECT_EQ(run.exitCode(), 2) << run.Describe();
  EXPECT_NE(run.err().find("give --data-dir DIR"), std::string::npos) << run.Describe();
  EXPECT_TRUE(fs::is_empty(home)) << "nothing written under the player's home";
}

}  // namespace
