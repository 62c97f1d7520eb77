// The game from process start against the local game server that scripts/test.d/server.sh
// starts (PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY): the challenge screen's Play, a run of the
// test player lost on purpose, and its score found on the server afterwards; the home screen's
// top players as the server lists them. Skipped without the server, so the plain test run stays
// offline.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/net/HttpClient.hpp"
#include "online/GlobalService.hpp"
#include "online/ParseClient.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/DoOnMainThread.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

ServerSettings LiveSettings() {
  return ServerSettings{Env("PARSE_URL"), Env("PARSE_APP_ID"), Env("PARSE_REST_KEY"), 5};
}

class JourneyLiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LiveSettings().enabled()) {
      GTEST_SKIP() << "no game server: PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set";
    }
    tmp = testing_support::MakeTempFolder("tiles-challenge-journey");
    data = tmp / "data";
  }
  void TearDown() override {
    host::ResetProcessState();
    host::Platform::ClearOverrides();
    std::error_code ec;
    if (!tmp.empty()) fs::remove_all(tmp, ec);
  }
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    const ServerSettings s = LiveSettings();
    std::vector<std::string> args = {TILES_EXE,      "--headless", "--data-dir",      data.string(),
                                     "--server-url", s.url,        "--server-app-id", s.appId,
                                     "--server-key", s.restKey};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // The challenge scores the server holds for this machine's player, asked as the game asks,
  // with the installation and session the game stored in its data folder.
  std::optional<nlohmann::json> ServerScores() {
    host::ResetProcessState();
    host::PlatformOverrides overrides;
    overrides.dataDir = data;
    host::Platform::SetOverrides(overrides);
    host::Engine::Create(host::EngineOptions{});
    DoOnMainThread::Ensure();
    GlobalService::Instance()->Initial(LiveSettings());
    std::optional<CloudAnswer> got;
    ParseClient::Instance().CallFunction("GetMyScore",
                                         {{"device_id", host::Platform::DeviceUniqueId()},
                                          {"challengeTypes", {"beginner", "skilled", "master"}}},
                                         [&](const CloudAnswer& a) { got = a; });
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!got && std::chrono::steady_clock::now() < end) {
      host::Engine::Get().Frame();
      std::this_thread::sleep_for(1ms);
    }
    host::ResetProcessState();
    if (!got || !got->ok) return std::nullopt;
    return got->result;
  }

  fs::path tmp;
  fs::path data;
};

TEST_F(JourneyLiveServerTest, AChallengeRunPostsItsScoreToTheServer) {
  {
    ChildProcess first;
    ASSERT_EQ(first.Start(Args({"--until-home"}), {{"TILES_LOG", "info"}}), "");
    ASSERT_TRUE(first.Wait(90s)) << first.Describe();
    ASSERT_EQ(first.exitCode(), 0) << first.Describe();
  }
  std::ofstream(tmp / "journey.txt")
      << "wait-scene HomeUI within 60\nwait 0.5\nkey Escape\nwait 0.5\n"
         "open ChallengeListUI\nwait-scene ChallengeListUI within 5\nwait 1\n"
         "click Play within 10\nwait-scene MainGame within 30\n"
         "wait-scene ResultUI within 300\nwait 3600\nquit\n";
  ChildProcess run;
  // On the real clock: the server takes a score only as high as the run's real length allows
  // (a headless run's virtual clock plays its tiles in a fraction of a second).
  ASSERT_EQ(run.Start(Args({"--bot", "perfect", "--miss-at", "12", "--realtime", "--script",
                            (tmp / "journey.txt").string()}),
                      {{"TILES_LOG", "info"}}),
            "");
  // The result screen posts while the journey waits; the score is looked for on the server
  // meanwhile, and the game is then stopped as a player closes it.
  ASSERT_TRUE(run.WaitForStderr("Run over with score", 60s)) << run.Describe();
  const std::string said = "Run over with score ";
  const int score = std::atoi(run.err().c_str() + run.err().find(said) + said.size());
  ASSERT_GT(score, 0);
  std::optional<nlohmann::json> scores;
  bool found = false;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!found && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(500ms);
    scores = ServerScores();
    if (!scores) continue;
    for (const auto& [mode, value] : scores->items()) {
      if (value.is_number() && value.get<int>() == score) found = true;
    }
  }
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30s)) << run.Describe();
  EXPECT_TRUE(found) << "score " << score << " not on the server: "
                     << (scores ? scores->dump() : std::string("no answer")) << "\n"
                     << run.Describe();
}

TEST_F(JourneyLiveServerTest, TheHomeScreenListsTheServersTopPlayers) {
  const std::string master = online_test::ServerSecret("PARSE_MASTER_KEY");
  if (master.empty()) GTEST_SKIP() << "TILES_SERVER_DATA is not set: no player can be ranked";
  // An operator's player with every crown the catalogue gives: first of the list.
  host::ResetProcessState();
  host::Engine::Create(host::EngineOptions{});
  const std::string name = "Top " + std::to_string(std::random_device{}() % 1000000);
  const ServerSettings s = LiveSettings();
  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {"X-Parse-Application-Id: " + s.appId, "X-Parse-Master-Key: " + master,
                     "Content-Type: application/json"};
  const nlohmann::json body = {{"authData", {{"anonymous", {{"id", name}}}}},
                               {"fbUsername", name},
                               {"totalCrown", 39},
                               {"totalStar", 0},
                               {"total_ranking", 390000}};
  auto made = host::net::HttpClient::Post(s.url + "/users", body.dump(), options);
  ASSERT_TRUE(online_test::FramesUntil([&] { return made->isDone(); }));
  ASSERT_LT(made->responseCode(), 300) << made->text();
  host::ResetProcessState();

  {
    ChildProcess first;  // the first start's onboarding, once
    ASSERT_EQ(first.Start(Args({"--until-home"}), {{"TILES_LOG", "info"}}), "");
    ASSERT_TRUE(first.Wait(90s)) << first.Describe();
    ASSERT_EQ(first.exitCode(), 0) << first.Describe();
  }
  std::ofstream(tmp / "journey.txt") << "wait-scene HomeUI within 60\nwait 5\nquit\n";
  ChildProcess run;
  ASSERT_EQ(run.Start(Args({"--realtime", "--script", (tmp / "journey.txt").string()}),
                      {{"TILES_LOG", "info"}}),
            "");
  ASSERT_TRUE(run.WaitForStderr("players from the server: ", 60s)) << run.Describe();
  // Players tied on crowns come in any order; the list holds ten.
  const std::string said = run.err().substr(run.err().find("players from the server: "));
  EXPECT_NE(said.substr(0, said.find('\n')).find(name), std::string::npos) << run.Describe();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30s)) << run.Describe();
}

}  // namespace
