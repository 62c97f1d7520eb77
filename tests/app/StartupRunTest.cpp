// The game executable without --play: the whole start-up, from the content pack through file://
// by default, or from an HTTP content server (--content-url, or the CONTENT_URL setting).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::GameRun;

// Takes the executable through its start-up in a headless child process and checks which screen it
// reports and which files the content server was asked for. Calls to RunStartup with the same data
// folder act as successive starts of one installation, so the second can build on what the first
// stored. The fixture starts a server for each test, but the game learns its address only from the
// extra arguments or from a settings file the test writes.
GameRun RunStartup(const fs::path& data, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {TILES_EXE, "--headless", "--until-home", "--frames",
                                   "3000",    "--data-dir", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return testing_support::RunGameToEnd(args);
}

class StartupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = testing_support::MakeTempFolder("tiles-startup-run");
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
  }
  void TearDown() override {
    server.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  fs::path data;
  std::unique_ptr<testing_support::TestWebServer> server;
};

TEST_F(StartupRunTest, FromThePackTheStartUpReachesOnboardingThenTheHomeScreen) {
  GameRun first = RunStartup(data);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Content from file://"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("startup: OnBoarding"), std::string::npos) << first.output;
  // The same folder is used again on purpose: the first start stops at onboarding and this one
  // goes on to the home screen, so that progress must have been kept on disk.
  GameRun second = RunStartup(data);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("startup: HomeUI"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Load new Config"), std::string::npos)
      << "the cached configuration is current";
  // The server was running all along but the game was never given its address, so a single request
  // here would mean the wrong source was used.
  EXPECT_EQ(server->TotalRequests(), 0) << "the pack is read as files, not from a server";
}

TEST_F(StartupRunTest, FromAServerASecondStartFetchesOnlyTheVersions) {
  GameRun first = RunStartup(data, {"--content-url", server->BaseUrl()});
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("startup: OnBoarding"), std::string::npos) << first.output;
  // A count of exactly 1 catches a file fetched twice as well as one never fetched.
  for (const char* path : {"/versions.json", "/config.json", "/localization.csv", "/songs.tsv",
                           "/levels.tsv", "/quests.tsv"}) {
    EXPECT_EQ(server->RequestCount(path), 1) << path;
  }
  // The total is taken from the server and not written as 6, so the check below holds even if a
  // first start also fetches files outside this list.
  const int before = server->TotalRequests();
  GameRun second = RunStartup(data, {"--content-url", server->BaseUrl()});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("startup: HomeUI"), std::string::npos) << second.output;
  // One more request in all, and two in total for versions.json, together prove that the extra
  // request was for the versions and that the other files came from the data folder.
  EXPECT_EQ(server->TotalRequests(), before + 1);
  EXPECT_EQ(server->RequestCount("/versions.json"), 2);
}

TEST_F(StartupRunTest, TheContentUrlSettingPointsEveryStartAtTheServer) {
  // The game has not run in this folder yet, so the test makes the config folder itself. The
  // setting has to be on disk before the process starts.
  fs::create_directories(data / "config");
  // The server's address is known only at run time, so the JSON is put together here. A plain URL
  // holds no quote or backslash and needs no escaping.
  host::WriteFileAtomic(data / "config" / "settings.json",
                        "{\"CONTENT_URL\":\"" + server->BaseUrl() + "\"}");
  GameRun run = RunStartup(data);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Content from " + server->BaseUrl()), std::string::npos) << run.output;
  // The printed address alone would not show that content was read from there; the request for the
  // song table does.
  EXPECT_EQ(server->RequestCount("/songs.tsv"), 1);
}

TEST_F(StartupRunTest, AStartThatCannotReachItsServerStopsAtTheRetry) {
  // The versions are asked for even when the other files are already stored, so failing this one
  // file is enough to stop a start.
  server->AnswerStatus("/versions.json", 503);
  GameRun run = RunStartup(data, {"--content-url", server->BaseUrl()});
  // A start-up stuck at its retry must end the process with 1, so that a caller can tell it from
  // one that reached a screen.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the start-up stopped on a failed step"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Error downloading game version data"), std::string::npos);
}

}  // namespace
