// The game executable playing a song whose files come from an HTTP content server on loopback:
// fetched once into the data folder, then played again without a single request.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::GameRun;

// Plays a song in the real executable against a loopback web server that serves the source tree's
// content pack, and judges the run by exit status, printed text, the server's request counts and
// the files left in the data folder. The fixture gives each test its own folder and server, and
// Arguments points the game at both. Two tests run the game to its end through RunGame; the signal
// test starts the process itself, because it has to act while the download is still open.
GameRun RunGame(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {TILES_EXE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return testing_support::RunGameToEnd(args);
}

class PlayFromContentUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = testing_support::MakeTempFolder("tiles-play-url");
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
  }
  // The error_code overload keeps a folder that cannot be removed from throwing out of the
  // teardown.
  void TearDown() override {
    server.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  // Two runs with the same arguments share one data folder, so the second finds what the first one
  // stored there.
  std::vector<std::string> Arguments(const std::string& song) const {
    return {"--play", song,         "--autoplay",  "--headless",    "--frames",
            "240",    "--data-dir", data.string(), "--content-url", server->BaseUrl()};
  }
  fs::path data;
  std::unique_ptr<testing_support::TestWebServer> server;
};

TEST_F(PlayFromContentUrlTest, TheSongIsFetchedOnceAndThenPlayedFromTheDataFolder) {
  const GameRun first = RunGame(Arguments("lullaby"));
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Playing Lullaby (Advanced, "), std::string::npos) << first.output;
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 1);
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mp3"), 1);
  const fs::path pack = fs::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs";
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files, as
  // EXPECT_EQ would.
  EXPECT_TRUE(host::ReadWholeFile(data / "lullaby.mid") ==
              host::ReadWholeFile(pack / "lullaby.mid"));
  EXPECT_TRUE(host::ReadWholeFile(data / "lullaby.mp3") ==
              host::ReadWholeFile(pack / "lullaby.mp3"));

  const GameRun again = RunGame(Arguments("lullaby"));
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Playing Lullaby"), std::string::npos) << again.output;
  // The first run's two requests, notes and audio, are the whole total. A count still at 2 shows
  // both that the second run sent nothing and that the first asked for no other file.
  EXPECT_EQ(server->TotalRequests(), 2);
}

TEST_F(PlayFromContentUrlTest, AFailingServerEndsTheRunWithTheLoadersMessage) {
  // The status must be set before the game starts, since its first request for the notes has to
  // meet it.
  server->AnswerStatus("/songs/lullaby.mid", 500);
  const GameRun run = RunGame(Arguments("lullaby"));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("The notes could not be downloaded."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Playing Lullaby"), std::string::npos);
  // A file under the final name would look like a fetched song to the next run, so a failed
  // download must leave none.
  EXPECT_FALSE(fs::exists(data / "lullaby.mid"));
}

TEST_F(PlayFromContentUrlTest, AStopSignalWhileTheSongDownloadsStopsCleanly) {
  // The stalled answer keeps the notes unfinished, so the signal arrives during the download and
  // not after the song has begun.
  server->StallAfter("/songs/lullaby.mid", 100);
  std::vector<std::string> args = {TILES_EXE};
  const std::vector<std::string> rest = Arguments("lullaby");
  args.insert(args.end(), rest.begin(), rest.end());
  testing_support::ChildProcess child;
  // The offscreen and dummy drivers let SDL run without a display or a sound device.
  ASSERT_EQ(child.Start(args, {{"TILES_TEST", "1"},
                               {"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"}}),
            "");
  // Polls every 5 ms for the request to arrive, for at most 20 seconds, so a game that never asks
  // cannot hang the test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server->RequestCount("/songs/lullaby.mid") == 0 &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // When the deadline passes the count is still 0, and a signal sent then would test a different
  // moment, so the test ends here.
  ASSERT_EQ(server->RequestCount("/songs/lullaby.mid"), 1);
  child.Signal(SIGTERM);
  ASSERT_TRUE(child.Wait(std::chrono::seconds(20))) << child.Describe();
  // An unhandled SIGTERM would kill the process, so exit code 0 requires that the game caught it
  // and left by itself.
  EXPECT_EQ(child.exitCode(), 0) << child.Describe();
  EXPECT_EQ(child.err().find("Playing Lullaby"), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "lullaby.mid"));
}

}  // namespace
