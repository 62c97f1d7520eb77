// `tiles --song ID`: the game screen opened for a catalogue song as the song list opens it, with
// a test player there ending in the developer run's result line; the life it takes stays taken
// in the next process; and the command lines it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;

// Starts the game screen for one song in a child process and reads the outcome from the exit code,
// the JSON object on the last line of standard output and the messages on standard error. Run adds
// the test's own data folder to each command line, so runs within a test share saved state and
// separate tests do not. The tests expect exit code 0 for a finished run, 1 for a song that cannot
// load and 2 for a refused command line.
constexpr std::chrono::seconds kRunLimit{120};

class SongSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-song"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  // Each call replaces child, which destroys the previous process object, so a reference from an
  // earlier Run must not be used after the next one. A failed start or a timeout is recorded
  // without ending the test, and the caller still gets the object back.
  ChildProcess& Run(std::vector<std::string> args) {
    args.insert(args.begin(), TILES_EXE);
    args.insert(args.end(), {"--data-dir", (tmp / "data").string()});
    child = std::make_unique<ChildProcess>();
    EXPECT_EQ(child->Start(args, {{"TILES_LOG", "info"}}), "");
    EXPECT_TRUE(child->Wait(kRunLimit)) << child->Describe();
    return *child;
  }
  // Steps back over trailing newlines, then cuts after the newline before them: for "a\n{}\n" the
  // object's end is index 3 and the cut starts at 2. The length given to substr may reach past the
  // object, but only newlines follow it, and the JSON parser skips those. Output without text
  // gives a null value and malformed text a discarded one, with no exception, so callers test
  // is_object first.
  static nlohmann::json LastLine(const std::string& out) {
    const auto end = out.find_last_not_of('\n');
    if (end == std::string::npos) return nlohmann::json();
    const auto start = out.rfind('\n', end);
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1, end + 1),
                                 nullptr, false);
  }
  fs::path tmp;
  std::unique_ptr<ChildProcess> child;
};

TEST_F(SongSceneTest, TheTestPlayerPlaysTheGameScreenAndEachRunCostsALife) {
  // Both passes use the same data folder, so 13 after 14 shows that the second process read the
  // life count the first one saved. With one life taken per run, a new folder starts at 15.
  for (const int livesAfter : {14, 13}) {
    ChildProcess& run =
        Run({"--headless", "--song", "lullaby", "--bot", "perfect", "--seconds", "8"});
    ASSERT_EQ(run.exitCode(), 0) << run.Describe();
    const nlohmann::json line = LastLine(run.out());
    // The key lookups below need an object, so the test stops here on anything else.
    ASSERT_TRUE(line.is_object()) << run.out();
    EXPECT_EQ(line["song"], "lullaby");
    EXPECT_EQ(line["ended"], "time");
    // The run ends because its 8 seconds are over, not because the song ended or was lost, so the
    // game is still in play.
    EXPECT_EQ(line["state"], "Playing");
    EXPECT_GT(line["tiles_pressed"].get<int>(), 5);
    EXPECT_EQ(line["bad"], 0);
    EXPECT_LE(line["sync"]["max_ms"].get<double>(), 30.0) << line.dump();
    EXPECT_EQ(line["lives"], livesAfter) << "the game screen took one life for the run";
    EXPECT_NE(run.err().find("Opening the game screen for Lullaby"), std::string::npos);
  }
}

TEST_F(SongSceneTest, ADeveloperRunWhoseSongCannotLoadEndsWithTheReason) {
  // A copy of the pack whose first song has lost its audio.
  const fs::path pack = tmp / "pack";
  // The audio is removed from a copy, which leaves the source tree's pack whole for other tests.
  // The copy lies in the temporary folder and goes away with it.
  fs::copy(fs::path(TILES_SOURCE_DIR) / "content" / "pack", pack, fs::copy_options::recursive);
  fs::remove(pack / "songs" / "lullaby.mp3");
  ChildProcess& run = Run({"--headless", "--content", pack.string(), "--song", "lullaby", "--bot",
                           "perfect", "--seconds", "5"});
  EXPECT_EQ(run.exitCode(), 1) << run.Describe();
  EXPECT_NE(run.err().find("Song download failed with error: "), std::string::npos) << run.err();
  EXPECT_NE(run.err().find("tiles: Lullaby cannot be played"), std::string::npos) << run.err();
  EXPECT_EQ(run.out().find("\"song\""), std::string::npos) << "no result line for no run";
}

TEST_F(SongSceneTest, UnknownSongsAndTwoRunsAtOnceAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // In the last case Run still appends --data-dir, so --song is followed by another option and not
  // by the end of the line. That option must not be taken for a song ID.
  const Case cases[] = {
      {{"--headless", "--song", "no-such-song"}, "no song no-such-song in the catalogue"},
      {{"--headless", "--song", "lullaby", "--play", "lullaby"},
       "--song and --play each start a run; give one of them"},
      {{"--headless", "--song"}, "--song needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ChildProcess& run = Run(c.args);
    // Code 2 tells a refused command line from a run that started and failed, which ends with 1.
    EXPECT_EQ(run.exitCode(), 2) << run.Describe();
    EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
  }
}

}  // namespace
