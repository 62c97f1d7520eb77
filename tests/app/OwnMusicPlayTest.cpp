// The player's own music through the game executable: the listing, a first play that analyses
// the file, a second play that starts from the cache, and a file that cannot be played.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/analysis/SyntheticAudio.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

// The limit covers one child, not a whole test, so a test that starts four may take four times as
// long. At the limit Wait kills the child and returns false.
constexpr auto kRunLimit = 90s;

// Each test gets its own folder, but all its runs share the same music and data folders. That is
// how a later run finds what an earlier one cached.
class OwnMusicPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = testing_support::MakeTempFolder("tiles-own-music");
    fs::create_directories(tmp / "music");
    // Twelve seconds of clicks every 0.4 s, the last few louder.
    DecodedAudio a = synth::Silence(12.0, 2);
    // Starts at 0.6 s and stays below 11.5 s, giving 28 clicks with the last near 11.4 s, inside
    // the 12 s buffer. Multiplying by the rate turns seconds into a sample position.
    for (double t = 0.6; t < 11.5; t += 0.4) {
      synth::AddClick(a, static_cast<std::int64_t>(t * synth::kRate), t > 9.0 ? 0.9f : 0.6f);
    }
    const std::vector<std::uint8_t> wav = synth::WavBytes(a);
    std::ofstream(tmp / "music" / "Clicks.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    // The extension says MP3 but the content is text, so the file is listed and counted yet must
    // be reported as unplayable.
    std::ofstream(tmp / "music" / "broken.mp3") << "<html>not a song</html>\n";
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }

  // The returned reference points into `child`, which the next call replaces. Finish reading one
  // run's output before starting another, or the reference dangles.
  ChildProcess& Run(std::vector<std::string> args) {
    std::vector<std::string> argv = {TILES_EXE, "--music-dir", (tmp / "music").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    child = std::make_unique<ChildProcess>();
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(child->Start(argv, {{"TILES_DATA_DIR", (tmp / "data").string()},
                                  {"TILES_LOG", "info"},
                                  {"SDL_VIDEODRIVER", "offscreen"},
                                  {"SDL_AUDIODRIVER", "dummy"}}),
              "");
    EXPECT_TRUE(child->Wait(kRunLimit)) << child->Describe();
    return *child;
  }

  fs::path tmp;
  std::unique_ptr<ChildProcess> child;
};

// The "perfect" count of the run's JSON result line; -1 without one.
long PerfectPresses(const std::string& out) {
  // The quotes and colon belong to the key, so the bare word elsewhere in the output does not
  // match. For `"perfect":12,` the parse begins after the colon, stops at the comma and gives 12.
  const std::string key = "\"perfect\":";
  const auto at = out.find(key);
  if (at == std::string::npos) return -1;
  return std::strtol(out.c_str() + at + key.size(), nullptr, 10);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(OwnMusicPlayTest, AFileIsAnalysedOnItsFirstPlayAndStartsFromTheCacheOnTheNext) {
  ChildProcess& list = Run({"--list-music"});
  EXPECT_EQ(list.exitCode(), 0) << list.Describe();
  EXPECT_TRUE(Has(list.out(), "(2 songs)")) << list.out();
  // The spaces are matched exactly, so a change of column width in the listing breaks this check.
  EXPECT_TRUE(Has(list.out(), "   1  new         Clicks  (Clicks.wav)")) << list.out();
  EXPECT_TRUE(Has(list.out(), "unplayable  broken  (broken.mp3): not an MP3 or WAV file"))
      << list.out();

  const std::vector<std::string> play = {"--play",  "music:Clicks", "--headless", "--bot",
                                         "perfect", "--seconds",    "20"};
  ChildProcess& first = Run(play);
  EXPECT_EQ(first.exitCode(), 0) << first.Describe();
  EXPECT_TRUE(Has(first.err(), "First play of Clicks.wav: analysing it")) << first.err();
  EXPECT_TRUE(Has(first.err(), "Analyzing song from file Clicks.wav"));
  EXPECT_TRUE(Has(first.err(), "Playing Clicks (")) << first.err();
  // The test player pressed the analysed tiles, every one perfect, for the whole 20 s.
  EXPECT_GT(PerfectPresses(first.out()), 0) << first.out();
  EXPECT_TRUE(Has(first.out(), "\"bad\":0,")) << first.out();
  // The clip lasts 12 s and the run 20 s, so playing must go on past one pass of the file to end
  // on time.
  EXPECT_TRUE(Has(first.out(), "\"ended\":\"time\"")) << first.out();
  EXPECT_FALSE(Has(first.err(), "[error]")) << first.err();
  // The music file is played where it is, never copied into the data folder.
  EXPECT_FALSE(fs::exists(tmp / "data" / "Clicks.wav"));
  // Looks at the top level only, and throws if the folder is missing, so it has to follow a run
  // that created it.
  for (const auto& entry : fs::directory_iterator(tmp / "data")) {
    EXPECT_NE(entry.path().extension(), ".mp3") << entry.path();
  }

  // Picks the same song by its listing number instead of its name. It depends on the play above
  // having filled the cache.
  ChildProcess& second =
      Run({"--play", "music:1", "--headless", "--bot", "perfect", "--seconds", "20"});
  EXPECT_EQ(second.exitCode(), 0) << second.Describe();
  EXPECT_TRUE(Has(second.err(), "from the music cache")) << second.err();
  EXPECT_FALSE(Has(second.err(), "Analyzing song from file")) << second.err();
  EXPECT_FALSE(Has(second.err(), "Parsing level data")) << second.err();
  EXPECT_TRUE(Has(second.err(), "Playing Clicks ("));
  EXPECT_GT(PerfectPresses(second.out()), 0) << second.out();

  // The row that said "new" before the first play now says "ready".
  ChildProcess& again = Run({"--list-music"});
  EXPECT_TRUE(Has(again.out(), "   1  ready       Clicks  (Clicks.wav)")) << again.out();
}

TEST_F(OwnMusicPlayTest, AFileThatCannotBePlayedOrASongThatIsNotThereIsRefusedWithTheReason) {
  struct Case {
    std::string id;
    int exitCode;
    std::string message;
  };
  // A song that is found but cannot be played exits with 1, and an id that matches no song exits
  // with 2. With two songs listed, number 2 is the broken file and 7 is out of range.
  const std::vector<Case> cases = {
      {"music:broken", 1, "tiles: broken.mp3 cannot be played: not an MP3 or WAV file"},
      {"music:2", 1, "broken.mp3 cannot be played"},
      {"music:7", 2, "no song \"7\" in the music folder (2 songs)"},
      {"music:", 2, "no song named after \"music:\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The frame count ends the run early if a song is wrongly accepted, instead of leaving it to
    // the time limit.
    ChildProcess& run = Run({"--play", c.id, "--headless", "--frames", "10"});
    EXPECT_EQ(run.exitCode(), c.exitCode) << run.Describe();
    EXPECT_TRUE(Has(run.err(), c.message)) << run.err();
  }
}

}  // namespace
