// The game-server client against the real server that scripts/test.d/server.sh starts
// (PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY; TILES_SERVER_DATA for the operator's side). Without
// them every test here is skipped, so the plain test run stays offline.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "analytics/ServerAnalyticsUploader.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/net/HttpClient.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "player/FileUtilities.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

// An unset variable reads as empty text, the same as one set to nothing, so callers only test for
// emptiness. The null check is needed because a std::string must not be built from a null pointer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Read from the environment at each call, so a test that has pointed the client elsewhere gets the
// real server back by configuring with this again.
ServerSettings LiveSettings() {
  return ServerSettings{Env("PARSE_URL"), Env("PARSE_APP_ID"), Env("PARSE_REST_KEY"), 5};
}

using online_test::ServerSecret;

// The UTC week start ("2026-12-21") of now, as the server names weeks.
std::string WeekKey() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Steps back to Monday: tm_wday counts from Sunday as 0, so (wday + 6) % 7 is the number of days
  // since Monday. Thursday 2026-12-24 has wday 4, gives 3 and lands on 2026-12-21; a Sunday gives
  // 6, a Monday 0. UTC has no clock changes, so whole days of 86400 seconds are exact.
  now -= ((utc.tm_wday + 6) % 7) * 86400;
  // Broken down again, since the first result still holds today's date. The time of day stays in
  // it but is not printed.
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// Fixture for tests that talk to a running server. Answers come through callbacks while frames
// run, so a test keeps them in optionals and waits with Await. The server keeps its data between
// tests and runs, which is why the tests use random values, new players or lower bounds where
// other data could interfere.
class LiveServerTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The skip returns from SetUp at once, so nothing below is set up and the test body does not
    // run. TearDown still does, and must cope with that half-made state.
    if (!LiveSettings().enabled()) {
      GTEST_SKIP() << "no game server: PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set";
    }
    DoOnMainThread::Ensure();
    PlayerDataService::Instance().Init();
    GlobalService::Instance()->Initial(LiveSettings());
  }
  void TearDown() override {
    host::ResetProcessState();
    HostTest::TearDown();
  }

  // Runs frames until a callback has filled the optional; false means that the wait ended without
  // an answer. An optional used twice must be reset in between, or the second wait ends at once
  // with the old answer. Where the answer itself may be missing, callers nest two optionals: the
  // outer one says that the callback came, the inner one holds what it brought.
  template <class T>
  bool Await(std::optional<T>& value) {
    return online_test::FramesUntil([&] { return value.has_value(); });
  }

  // Makes one cloud call and waits for it. It goes straight to ParseClient, past ChallengeService,
  // so the server gets just the parameters written in the test and nothing from the local store
  // can colour the answer. Without an answer the test is marked failed and a default CloudAnswer
  // is returned, so the caller still has something to examine.
  CloudAnswer Call(const std::string& name, nlohmann::json params) {
    std::optional<CloudAnswer> got;
    ParseClient::Instance().CallFunction(name, std::move(params),
                                         [&](const CloudAnswer& a) { got = a; });
    EXPECT_TRUE(Await(got));
    return got.value_or(CloudAnswer{});
  }

  // `count` challenge runs of `mode` started as the game starts one (its player count call),
  // then made `seconds` long.
  void StartRuns(const std::string& mode, int count, int seconds) {
    // One call per run, each awaited before the next. An ASSERT here leaves only this helper: the
    // failure is recorded, but the calling test goes on.
    for (int i = 0; i < count; ++i) {
      std::optional<std::int64_t> total;
      ChallengeService::Instance().GetTotalUser(mode, [&](std::int64_t n) { total = n; });
      ASSERT_TRUE(Await(total));
    }
    // One call after the loop ages the runs. A test that starts runs therefore needs
    // TILES_SERVER_DATA besides the three PARSE_ variables.
    ASSERT_TRUE(online_test::AgeServerRuns(seconds)) << "TILES_SERVER_DATA is needed";
  }

  // A new player on this machine: forget the installation and its session.
  void BecomeAnotherPlayer() {
    // Both keys go before the client is set up again, so that it finds no earlier identity. The
    // device id is meant to stay: the tests switch players and then post for the same device.
    host::Settings::DeleteKey(ParseClient::kInstallationKey);
    host::Settings::DeleteKey(ParseClient::kSessionKey);
    host::ResetProcessState();
    host::Engine::Create(host::EngineOptions{});
    DoOnMainThread::Ensure();
    GlobalService::Instance()->Initial(LiveSettings());
  }
};

// Posts a random score and a lower one, then checks the answers for the own and the world best
// together with the local copies they leave behind.
TEST_F(LiveServerTest, APostedScoreComesBackAsMyBestAndTheWorldBestHoldsAtLeastIt) {
  std::mt19937 random(std::random_device{}());
  // Between 1000 and 5999, so a best left by an earlier run is unlikely to match by chance, and
  // score - 1 is still a positive score.
  const std::int32_t score = 1000 + static_cast<std::int32_t>(random() % 5000);
  StartRuns("skilled", 2, 600);
  std::optional<bool> posted;
  ChallengeService::Instance().PostScore("skilled", score, [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Await(posted));
  EXPECT_TRUE(*posted);
  // A lower one afterwards does not replace it.
  posted.reset();
  ChallengeService::Instance().PostScore("skilled", score - 1, [&](bool ok) { posted = ok; });
  // Only the arrival of the answer is checked. Whether the server accepts or refuses the lower
  // score is left open; what counts is the best read back below.
  ASSERT_TRUE(Await(posted));

  std::optional<ChallengeBestScore> mine;
  ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool ok) {
    EXPECT_TRUE(ok);
    mine = s;
  });
  ASSERT_TRUE(Await(mine));
  EXPECT_EQ(mine->skilled, score);
  EXPECT_EQ(mine->beginner, 0);
  EXPECT_EQ(ChallengeService::StoredMyScore().skilled, score);

  std::optional<ChallengeBestScore> world;
  ChallengeService::Instance().GetWordBestScore([&](const ChallengeBestScore& s, bool ok) {
    EXPECT_TRUE(ok);
    world = s;
  });
  ASSERT_TRUE(Await(world));
  // At least, not equal: the world best covers other players too, and the server may hold higher
  // scores from earlier runs.
  EXPECT_GE(world->skilled, score);
  EXPECT_EQ(ChallengeService::StoredWorldScore().skilled, world->skilled);
}

// Walks through the refusals in turn: no session, no started run, and a device that belongs to
// another player. The codes are compared, not just the failure, so that a refusal for some other
// reason, such as an unreachable server, does not pass.
TEST_F(LiveServerTest, ASessionLessOrForeignDeviceScoreIsRefused) {
  // Without a session: the REST call as a client without the sign-up would send it.
  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {"X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
                     "X-Parse-REST-API-Key: " + Env("PARSE_REST_KEY"),
                     "Content-Type: application/json"};
  // Sent by the plain HTTP client because ParseClient would work with its own session. The answer
  // is then read by ParseClient::Decode, so the code is found the way the game finds it.
  auto raw = host::net::HttpClient::Post(
      Env("PARSE_URL") + "/functions/AddScore",
      R"({"device_id":"someone","facebook_id":"","score":5,"fbUsername":"","challengeType":"master"})",
      options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return raw->isDone(); }));
  const CloudAnswer none =
      ParseClient::Decode(raw->responseCode(), raw->bytes(), raw->error(), "result");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.code, 206) << none.error;

  // This installation's device, bound by its first score.
  const std::string device = host::Platform::DeviceUniqueId();
  nlohmann::json params{{"device_id", device},
                        {"facebook_id", ""},
                        {"score", 10},
                        {"fbUsername", "first"},
                        {"challengeType", "master"}};
  // A score without a started run is refused; with one it is taken.
  const CloudAnswer runless = Call("AddScore", params);
  EXPECT_EQ(runless.code, 101) << runless.error;
  StartRuns("master", 1, 60);
  // This accepted post ties the device to the current player. Both refusals below depend on it,
  // hence the ASSERT.
  ASSERT_TRUE(Call("AddScore", params).ok);
  // Another player posting for the same device id is refused, and cannot read its scores.
  BecomeAnotherPlayer();
  // Higher than the stored 10, so the refusal cannot be put down to a lower score. This player has
  // not started a run either: getting 119 rather than 101 shows that the owner of the device is
  // checked before the run.
  params["score"] = 20;
  const CloudAnswer foreign = Call("AddScore", params);
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(foreign.code, 119) << foreign.error;
  // The inner braces around "master" make a JSON array with one element, not a plain string.
  const CloudAnswer read =
      Call("GetMyScore", {{"device_id", device}, {"challengeTypes", {"master"}}});
  EXPECT_EQ(read.code, 119) << read.error;
}

TEST_F(LiveServerTest, ADeviceIdAnotherPlayerPostedForFirstIsStillThisInstallations) {
  // One who learnt this device's id posts for it first, without the secret behind it.
  BecomeAnotherPlayer();
  StartRuns("beginner", 1, 60);
  // Sent without a device_proof, unlike the direct call in the test of the held best, so the
  // server accepts the post but has no proof that the device is this player's.
  const CloudAnswer first = Call("AddScore", {{"device_id", host::Platform::DeviceUniqueId()},
                                              {"score", 30},
                                              {"challengeType", "beginner"}});
  ASSERT_TRUE(first.ok) << first.error;

  // The game's own calls carry the secret: the device is its own, without that best.
  BecomeAnotherPlayer();
  std::optional<ChallengeBestScore> mine;
  // Kept apart from the score, since the callback fills mine even when ok is false; a failed call
  // would otherwise look like a best of 0.
  bool answered = false;
  ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool ok) {
    mine = s;
    answered = ok;
  });
  ASSERT_TRUE(Await(mine));
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ChallengeService::Instance().deviceTakenElsewhere);
  EXPECT_EQ(mine->beginner, 0) << "the other player's best went with the device";
  // The new player needs a run of its own before it can post. Its 12 is below the other player's
  // 30 and must still be accepted.
  StartRuns("beginner", 1, 60);
  std::optional<bool> posted;
  ChallengeService::Instance().PostScore("beginner", 12, [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Await(posted));
  EXPECT_TRUE(*posted);
}

TEST_F(LiveServerTest, ABestWhosePostFoundNoServerIsPostedWhenTheServerIsBack) {
  // The run starts online (the server holds its token), then the network goes.
  StartRuns("master", 1, 300);
  // Nothing is expected to listen on this local port, so requests fail. Only the settings change:
  // a process reset here would also drop what the client remembers of the started run.
  ParseClient::Instance().Configure(ServerSettings{"http://127.0.0.1:1/parse", "a", "b", 2});
  // Mode 3 is "master" in text form. The check stores 321 as the local best before any post, which
  // is what the screen can show later.
  EXPECT_TRUE(ChallengeService::CheckChallengeBestScore(3, 321));
  std::optional<bool> posted;
  ChallengeService::Instance().PostScore("master", 321, [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Await(posted));
  EXPECT_FALSE(*posted);
  // The failed post leaves its score in the pending store, where 0 means that nothing waits.
  EXPECT_EQ(ChallengeService::StoredPending().master, 321);

  // Back: the challenge screen's own call finds the server, the held best goes, the server
  // then answers it as the device's best.
  ParseClient::Instance().Configure(LiveSettings());
  std::optional<ChallengeBestScore> shown;
  ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool) { shown = s; });
  ASSERT_TRUE(Await(shown));
  EXPECT_EQ(shown->master, 321) << "the device's best is shown meanwhile";
  // The score answer may come before the held post is through, so the emptied pending store is
  // awaited separately. Asking the server earlier could miss the 321.
  ASSERT_TRUE(
      online_test::FramesUntil([] { return ChallengeService::StoredPending().master == 0; }));
  // Asked directly with the device's secret, so the 321 can only come from the server and not from
  // the local store.
  const CloudAnswer server = Call("GetMyScore", {{"device_id", host::Platform::DeviceUniqueId()},
                                                 {"device_proof", host::Platform::DeviceSecret()},
                                                 {"challengeTypes", {"master"}}});
  ASSERT_TRUE(server.ok) << server.error;
  EXPECT_EQ(server.result["master"], 321);
}

TEST_F(LiveServerTest, TheResultScreenChallengePathPostsCountsAndPlacesTheRun) {
  // What the result screen does after a skilled run: the best check, the post, the placing.
  const int mode = 2;
  const std::int32_t score = 777;
  EXPECT_TRUE(ChallengeService::CheckChallengeBestScore(mode, score));
  // An equal score is not a new best: the first call has already stored 777.
  EXPECT_FALSE(ChallengeService::CheckChallengeBestScore(mode, score));
  EXPECT_EQ(ChallengeService::StoredMyScore().skilled, score);

  // No count known yet: no placing request at all.
  const int before = ParseClient::Instance().SentCount();
  bool placed = false;
  ChallengeService::Instance().SortGlobally(score, "skilled",
                                            [&](std::optional<double>) { placed = true; });
  // A few frames give a wrongly sent request or an early callback time to show. The callback must
  // not come at all, not even with an empty place.
  Frames(3);
  EXPECT_FALSE(placed);
  EXPECT_EQ(ParseClient::Instance().SentCount(), before);

  // The run's start asks the count (and starts the run on the server), then the run lasts.
  std::optional<std::int64_t> total;
  ChallengeService::Instance().GetTotalUser("skilled", [&](std::int64_t n) { total = n; });
  ASSERT_TRUE(Await(total));
  // Zero is allowed here, as the server may have no skilled player yet. After the post the count
  // must be at least 1, because this player is now in it.
  EXPECT_GE(*total, 0);
  ASSERT_TRUE(online_test::AgeServerRuns(120));
  std::optional<bool> posted;
  ChallengeService::Instance().PostScore(ChallengeService::ModeText(mode), score,
                                         [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Await(posted));
  ASSERT_TRUE(*posted);
  total.reset();
  ChallengeService::Instance().GetTotalUser("skilled", [&](std::int64_t n) { total = n; });
  ASSERT_TRUE(Await(total));
  EXPECT_GE(*total, 1);
  // The service keeps the latest count. SortGlobally sent nothing while it was unknown and can ask
  // for a place now.
  EXPECT_EQ(ChallengeService::Instance().currentTotalUser, *total);

  std::optional<std::optional<double>> place;
  ChallengeService::Instance().SortGlobally(score, "skilled",
                                            [&](std::optional<double> p) { place = p; });
  ASSERT_TRUE(Await(place));
  ASSERT_TRUE(place->has_value());
  EXPECT_GE(**place, 0.0);
  EXPECT_LE(**place, 100.0);

  std::optional<std::optional<ChallengeService::Leaders>> leaders;
  ChallengeService::Instance().GetChallengeLeader("skilled",
                                                  [&](auto l) { leaders = std::move(l); });
  ASSERT_TRUE(Await(leaders));
  ASSERT_TRUE(leaders->has_value());
  EXPECT_FALSE((*leaders)->leftDay.empty());
  // The score posted above is in this list, so it cannot be empty even on a new server.
  EXPECT_FALSE((*leaders)->entries.empty());
}

TEST_F(LiveServerTest, TheRewardCheckIsMadeOncePerUtcDayWithTheDateStoredFirst) {
  const std::string masterKey = ServerSecret("PARSE_MASTER_KEY");
  if (masterKey.empty()) GTEST_SKIP() << "TILES_SERVER_DATA is not set: the weekly job cannot run";
  // A top beginner score this week, then the weekly job for this week (as the operator would).
  StartRuns("beginner", 1, 600);
  std::optional<bool> posted;
  ChallengeService::Instance().PostScore("beginner", 20000, [&](bool ok) { posted = ok; });
  ASSERT_TRUE(Await(posted));
  ASSERT_TRUE(*posted);
  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {"X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
                     "X-Parse-Master-Key: " + masterKey, "Content-Type: application/json"};
  // The raw literal ends inside the open quote of the week value; the key and the closing quote
  // and brace are added after it. An empty error only shows that the job was accepted, not that it
  // is finished.
  auto job = host::net::HttpClient::Post(Env("PARSE_URL") + "/jobs/WeeklyRewards",
                                         R"({"week":")" + WeekKey() + "\"}", options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return job->isDone(); }));
  ASSERT_EQ(job->error(), "") << job->text();

  // Taken once, so that every check uses the same day even if midnight UTC passes during the test.
  const std::int64_t now = GlobalService::GetCurrentTimeServer();
  std::vector<DataWeeklyReward> rewards;
  std::vector<std::string> rewardIds;
  int answers = 0;
  // Makes the server call only if TakeCheck allows it, and returns whether it did. Each answer is
  // counted, also one without text, so the waits below can tell an empty reply from none. The text
  // is parsed twice: once into the game's rewards and once for the ids that AckReward needs.
  auto check = [&] {
    if (!WeeklyRewardSchedule::TakeCheck(now)) return false;
    ChallengeService::Instance().CheckReward([&](std::optional<std::string> text) {
      ++answers;
      if (text) {
        for (const auto& r : WeeklyRewardSchedule::ParseRewards(*text)) rewards.push_back(r);
        for (const auto& r : nlohmann::json::parse(*text))
          rewardIds.push_back(r.value("rewardId", ""));
      }
    });
    return true;
  };
  // The job runs in the background on the server; the first check may come before it is done,
  // so the date rule is checked on the first try and the pay on a bounded repeat of the call.
  ASSERT_TRUE(check());
  EXPECT_EQ(host::Settings::GetString(WeeklyRewardSchedule::kCheckRewardKey),
            WeeklyRewardSchedule::DateText(now));  // stored before any answer
  EXPECT_FALSE(check());                           // the same UTC day: not again
  ASSERT_TRUE(online_test::FramesUntil([&] { return answers == 1; }));
  // At most 30 repeats, one call in flight at a time. The first check was answer 1, so round i = 0
  // waits for answer 2, round 1 for answer 3. The loop stops at the first reward, so the same one
  // is not collected into the list twice.
  for (int i = 0; i < 30 && rewards.empty(); ++i) {
    host::Settings::DeleteKey(WeeklyRewardSchedule::kCheckRewardKey);  // a later day
    ASSERT_TRUE(check());
    ASSERT_TRUE(online_test::FramesUntil([&] { return answers == i + 2; }));
  }
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(rewards[0].type, WeeklyRewardType::beginner);
  EXPECT_GT(rewards[0].rubyReward, 0);
  const std::int32_t before = PlayerDataService::Instance().GetPlayerData()->ruby;
  WeeklyRewardSchedule::Collect(rewards[0]);
  EXPECT_EQ(PlayerDataService::Instance().GetPlayerData()->ruby, before + rewards[0].rubyReward);

  // Paid: acknowledged once (a second time marks nothing), and no check lists it again.
  ASSERT_EQ(rewardIds.size(), 1u);
  // The first round must mark one reward, the second none. A missing answer equals neither number,
  // so it fails both rounds.
  for (const int expected : {1, 0}) {
    std::optional<std::optional<int>> acked;
    ChallengeService::Instance().AckReward(rewardIds, [&](std::optional<int> n) { acked = n; });
    ASSERT_TRUE(Await(acked));
    EXPECT_EQ(*acked, expected);
  }
  std::optional<std::optional<std::string>> after;
  ChallengeService::Instance().CheckReward([&](std::optional<std::string> t) { after = t; });
  ASSERT_TRUE(Await(after));
  // A missing answer becomes "?", so a failed call cannot pass for an empty list.
  EXPECT_EQ(after->value_or("?"), "[]");
}

TEST_F(LiveServerTest, AnAnalyticsBatchIsStoredAndReadBackWithTheMasterKey) {
  const std::string masterKey = ServerSecret("PARSE_MASTER_KEY");
  if (masterKey.empty()) GTEST_SKIP() << "TILES_SERVER_DATA is not set: nothing can read it back";
  // A random installation name lets the query below find just the two rows of this run.
  const std::string installation = "live-" + std::to_string(std::random_device{}());
  std::vector<host::AnalyticsEvent> batch(2);
  batch[0].name = "level_start";
  // Text, fraction and truth value here and a whole number in the second event: each kind must
  // come back with its type intact.
  batch[0].parameters = {{"song", std::string("Lullaby")}, {"speed", 1.5}, {"retry", false}};
  batch[1].name = "level_end";
  batch[1].parameters = {{"score", std::int64_t{321}}};
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i].installationId = installation;
    batch[i].sequence = static_cast<std::int64_t>(i + 1);
    // Too large for 32 bits, so it also shows that the time survives as a 64-bit number.
    batch[i].timeMs = 1767225600000 + static_cast<std::int64_t>(i);
  }
  auto uploader = std::make_shared<ServerAnalyticsUploader>();
  std::optional<std::string> error;
  // One optional carries the whole outcome: empty text for a batch that was sent, otherwise the
  // reason.
  uploader->Send(batch, [&](bool sent, const std::string& why) { error = sent ? "" : why; });
  ASSERT_TRUE(Await(error));
  ASSERT_EQ(*error, "");

  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {"X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
                     "X-Parse-Master-Key: " + masterKey};
  const std::string where = R"({"installation_id":")" + installation + "\"}";
  std::string escaped;
  // Percent-escapes the JSON condition for the URL: letters and digits stay, all other bytes
  // become three characters, so { turns into %7B and a quote into %22. The unsigned type matters,
  // as isalnum must not get a negative value; the buffer holds the three characters and the
  // terminator.
  for (const unsigned char c : where) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    escaped += std::isalnum(c) != 0 ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  // Ordered by sequence, so that rows[0] is the event numbered 1 and rows[1] the one numbered 2.
  auto read = host::net::HttpClient::Get(
      Env("PARSE_URL") + "/classes/AnalyticsEvent?order=sequence&where=" + escaped, options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return read->isDone(); }));
  const auto rows = nlohmann::json::parse(read->text())["results"];
  ASSERT_EQ(rows.size(), 2u) << read->text();
  EXPECT_EQ(rows[0]["name"], "level_start");
  EXPECT_EQ(rows[0]["parameters"]["song"], "Lullaby");
  EXPECT_EQ(rows[0]["parameters"]["speed"], 1.5);
  EXPECT_EQ(rows[0]["parameters"]["retry"], false);
  EXPECT_EQ(rows[0]["time_ms"], 1767225600000);
  EXPECT_EQ(rows[1]["name"], "level_end");
  EXPECT_EQ(rows[1]["parameters"]["score"], 321);
  EXPECT_EQ(rows[1]["sequence"], 2);
}

// Stops the server process (SIGSTOP) for the scope of a test and lets it go on afterwards.
class PausedServer {
 public:
  // The pid must be positive because kill treats 0 and negative values as process groups, and 0
  // would stop this test program itself.
  explicit PausedServer(pid_t pid) : pid_(pid) { stopped_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0; }
  ~PausedServer() {
    // Runs on every way out of the scope, including an ASSERT that returns early, so the server is
    // not left stopped for later tests. Only a process that was stopped here is continued.
    if (stopped_) kill(pid_, SIGCONT);
  }
  bool stopped() const { return stopped_; }

 private:
  pid_t pid_;
  bool stopped_ = false;
};

TEST_F(LiveServerTest, TheGamesPerSongBestsReachAFriendsPerSongRanking) {
  const std::string masterKey = ServerSecret("PARSE_MASTER_KEY");
  if (masterKey.empty()) GTEST_SKIP() << "TILES_SERVER_DATA is not set: no social id can be set";
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  ASSERT_NE(player, nullptr);
  player->song_data[1] = PlayerSongModel(1, 2, 3, 900);
  player->song_data[2] = PlayerSongModel(2, 0, 1, 40);
  std::optional<bool> ranked;
  // The only request between filling song_data and the friends query, so it is the one that must
  // carry the bests to the server.
  LevelRankingService::Instance().GetGlobalRankingData(
      true, 5, 0, [&](const GlobalRankingData* d) { ranked = d != nullptr; });
  ASSERT_TRUE(Await(ranked));
  ASSERT_TRUE(*ranked);

  // This player as somebody's friend: the operator gives it a social id (no social login yet).
  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {
      "X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
      "X-Parse-REST-API-Key: " + Env("PARSE_REST_KEY"),
      "X-Parse-Session-Token: " +
          FileUtilities::DecodeData(host::Settings::GetString(ParseClient::kSessionKey))};
  // The session token, stored encoded and decoded above, tells the server whose record to return;
  // its objectId is needed to address the user below.
  auto me = host::net::HttpClient::Get(Env("PARSE_URL") + "/users/me", options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return me->isDone(); }));
  const std::string userId = nlohmann::json::parse(me->text()).value("objectId", "");
  ASSERT_FALSE(userId.empty()) << me->text();
  // Contains the user id, so it belongs to this player alone and the friends query cannot find
  // anyone left by an earlier run.
  const std::string social = "fb-live-" + userId;
  options.headers = {"X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
                     "X-Parse-Master-Key: " + masterKey, "Content-Type: application/json"};
  // A POST with _method set to PUT is how the Parse REST API takes an update from a client that
  // only posts. The master key allows changing another user's record.
  auto set = host::net::HttpClient::Post(
      Env("PARSE_URL") + "/users/" + userId,
      nlohmann::json{{"_method", "PUT"}, {"facebook_id", social}}.dump(), options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return set->isDone(); }));
  ASSERT_EQ(set->responseCode(), 200) << set->text();

  LevelRankingService::Instance().Initial();
  std::optional<bool> done;
  LevelRankingService::Instance().QueryLevelRankFriendsInParse({social},
                                                               [&](bool ok) { done = ok; });
  ASSERT_TRUE(Await(done));
  ASSERT_TRUE(*done);
  const AllSongRanking& store = *LevelRankingService::Instance().infoAllSong;
  ASSERT_EQ(store.dicFriend.count(social), 1u);
  const auto& rank = store.dicFriend.at(social).rank;
  ASSERT_EQ(rank.size(), 2u);
  EXPECT_EQ(rank.at(1), PlayerSongModel(1, 2, 3, 900));
  EXPECT_EQ(rank.at(2), PlayerSongModel(2, 0, 1, 40));
  // The song's friends list holds the friend with that best.
  const auto list = store.GetListPlayerBySongId(1);
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const InfoPlayerInSong& p) {
    return p.player_id == social && p.crown == 2 && p.score == 900;
  }));
}

TEST_F(LiveServerTest, TheGlobalRankingFallsBackToItsStoredAnswerWhenTheServerStops) {
  std::ifstream pidFile(Env("TILES_SERVER_DATA") + "/parse.pid");
  pid_t pid = 0;
  // Covers a missing file as well as one that does not begin with a number.
  if (!(pidFile >> pid)) GTEST_SKIP() << "TILES_SERVER_DATA/parse.pid is not readable";
  // A first answer, stored.
  std::optional<GlobalRankingData> first;
  LevelRankingService::Instance().GetGlobalRankingData(true, 50, 0,
                                                       [&](const GlobalRankingData* d) {
                                                         // This ASSERT leaves only the callback. The optional
                                                         // then stays empty, and the Await below ends the
                                                         // test.
                                                         ASSERT_NE(d, nullptr);
                                                         // Copied, since the service's own data is reset
                                                         // below while this is still needed for the
                                                         // comparison.
                                                         first = *d;
                                                       });
  ASSERT_TRUE(Await(first));
  EXPECT_EQ(first->result_code, 1);
  EXPECT_FALSE(host::Settings::GetString(LevelRankingService::kGlobalRankingKey).empty());

  // The server stops answering: a fresh request ends by its time limit with the stored answer.
  ServerSettings quick = LiveSettings();
  // Well under the 10 seconds allowed below, so the request gives up by itself before the wait
  // does.
  quick.timeoutSeconds = 2;
  ParseClient::Instance().Configure(quick);
  // Drops the answer held in memory, so the fallback has to come from the stored text.
  LevelRankingService::Instance().globalRankingData.reset();
  PausedServer paused(pid);
  ASSERT_TRUE(paused.stopped());
  int calls = 0;
  std::optional<GlobalRankingData> fallback;
  LevelRankingService::Instance().GetGlobalRankingData(true, 50, 0,
                                                       [&](const GlobalRankingData* d) {
                                                         ++calls;
                                                         if (d != nullptr) fallback = *d;
                                                       });
  // Waits for any call, also one with null, so a missing fallback is reported by the check below
  // instead of by a long wait. The frames after it would expose a second callback for the same
  // request.
  ASSERT_TRUE(online_test::FramesUntil([&] { return calls > 0; }, std::chrono::seconds(10)));
  Frames(3);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(fallback);
  // Compared as serialised text, which covers all serialised fields at once.
  EXPECT_EQ(JsonSerializer::Serialize(*fallback), JsonSerializer::Serialize(*first));
  EXPECT_TRUE(log.Contains("GetGlobalRankingData: Result PARSE failted"));
}

}  // namespace
