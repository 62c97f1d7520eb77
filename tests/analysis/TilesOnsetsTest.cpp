// tiles-onsets run as a content author runs it: on a made-up WAV, as JSON, and on broken input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/analysis/SyntheticAudio.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/ToolRun.hpp"

#ifdef TILES_ONSETS_PATH

namespace {

using RunResult = testing_support::ToolResult;

// Each test works in a temporary folder of its own, which TearDown removes even when an ASSERT has
// ended the test early.
class TilesOnsetsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = testing_support::MakeTempFolder("tiles-onsets"); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return testing_support::WriteBytes(folder, name, bytes);
  }

  // The arguments travel as one string, so callers put single quotes around paths to keep each one
  // a single argument.
  RunResult Run(const std::string& arguments) {
    return testing_support::RunTool(TILES_ONSETS_PATH, arguments, folder);
  }

  // Clicks at frames 40 and 80, a tone held from frame 120 to 220, a click at 300.
  std::string Fixture() {
    // 360 frames are about 8.36 s, which leaves 60 frames of silence after the last click. Both
    // channels carry the same sound.
    DecodedAudio a = synth::Silence(synth::FrameTime(360), 2);
    for (int k : {40, 80, 300}) synth::AddClick(a, static_cast<std::int64_t>(k) * synth::kFrame);
    synth::AddTone(a, 120 * synth::kFrame, 220 * synth::kFrame);
    return Write("song.wav", synth::WavBytes(a));
  }

  std::filesystem::path folder;
};

}  // namespace

TEST_F(TilesOnsetsTest, JsonListsTheTilesAndTheSummary) {
  const RunResult r = Run("'" + Fixture() + "' --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const auto& tiles = j.at("tiles");
  // Three clicks and the start of the tone make four tiles, in time order, so index 2 is the tone.
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_NEAR(tiles[0]["startTime"].get<double>(), synth::FrameTime(40), 1e-5);
  EXPECT_EQ(tiles[0]["type"], "Normal");
  EXPECT_EQ(tiles[2]["type"], "LongNote");
  // The long tile is measured to the next tile, not to the end of the tone at frame 220: 180
  // frames are 4.18 s, less 0.2 s gives about 3.98 s.
  EXPECT_NEAR(tiles[2]["duration"].get<double>(),
              synth::FrameTime(300) - synth::FrameTime(120) - 0.2, 1e-4);
  const auto& s = j.at("summary");
  EXPECT_EQ(s["method"], "spectral");
  EXPECT_EQ(s["sampleRate"], 44100);
  EXPECT_EQ(s["channels"], 2);
  EXPECT_EQ(s["tiles"], 4);
  EXPECT_EQ(s["shortTiles"], 3);
  EXPECT_EQ(s["longTiles"], 1);
  EXPECT_NEAR(s["seconds"].get<double>(), synth::FrameTime(360), 1e-5);
  // Gaps run from one tile's start to the next. Frames 40, 80, 120 and 300 give 40, 40 and 180
  // frames, so the shortest is about 0.93 s and the longest about 4.18 s.
  EXPECT_NEAR(s["shortestGap"].get<double>(), synth::FrameTime(40), 1e-5);
  EXPECT_NEAR(s["longestGap"].get<double>(), synth::FrameTime(180), 1e-5);
  EXPECT_GE(s["analysisMs"].get<double>(), 0.0);
}

TEST_F(TilesOnsetsTest, TextReportAndTheFineDetector) {
  const std::string file = Fixture();
  const RunResult text = Run("'" + file + "'");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("LongNote"), std::string::npos);
  // The run of spaces is part of the match, so a change to the report's column width has to be
  // made here too.
  EXPECT_NE(text.out.find("tiles            4 (Normal 3, LongNote 1)"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("% of the song"), std::string::npos);

  const RunResult fine = Run("'" + file + "' --method fine --json");
  ASSERT_EQ(fine.status, 0) << fine.err;
  const nlohmann::json j = nlohmann::json::parse(fine.out);
  EXPECT_EQ(j["summary"]["method"], "fine");
  // Only the number of tiles is compared, since the two detectors may place the same onset at
  // slightly different times.
  EXPECT_EQ(j["tiles"].size(), 4u);
}

TEST_F(TilesOnsetsTest, BrokenInputAndBadArguments) {
  // Status 1 stands for a song that cannot be analysed, status 2 for a command line that is wrong
  // in itself.
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    const char* message;
  };
  const std::string text = Write("notes.mp3", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  const std::string silent = Write("silent.wav", synth::WavBytes(synth::Silence(2.0)));
  // The a.mp3 and b.mp3 rows name files that this test never writes. Their status 2 therefore
  // requires the arguments to be judged before any song is opened; otherwise the missing file
  // would be reported instead.
  const Case cases[] = {
      {"not audio", "'" + text + "'", 1, "not an MP3 or WAV file"},
      {"missing", "'" + (folder / "none.wav").string() + "'", 1, "no such file"},
      {"no file", "", 2, "no song file given"},
      {"two files", "a.mp3 b.mp3", 2, "only one song file"},
      {"unknown method", "a.mp3 --method loud", 2, "unknown method"},
      {"unknown option", "a.mp3 --fast", 2, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    // The message is looked for in the error output, apart from the normal output that carries the
    // report or JSON.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A silent song is no error: it simply has no tiles.
  const RunResult r = Run("'" + silent + "' --json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["summary"]["tiles"], 0);
}

#endif
