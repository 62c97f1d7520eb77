// tiles-chart run as a content author runs it: on a good file, with options, and on broken ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "song/MidiWriter.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/ToolRun.hpp"

#ifdef TILES_CHART_PATH

namespace {

using RunResult = testing_support::ToolResult;

// Runs the tool as a separate process and judges it by exit status, standard output and standard
// error. Test files are written to a temporary folder made for the test, and the folder is also
// handed to RunTool. The tests exist only when the build defines TILES_CHART_PATH.
class TilesChartTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = testing_support::MakeTempFolder("tiles-chart"); }
  // GoogleTest calls this even after an ASSERT has ended the test body, so the folder goes away on
  // failures too.
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return testing_support::WriteBytes(folder, name, bytes);
  }

  // The arguments travel as one string, so callers put single quotes around file paths.
  RunResult Run(const std::string& arguments) {
    return testing_support::RunTool(TILES_CHART_PATH, arguments, folder);
  }

  // 12 notes of the Normal band, 250 ms apart at 120 bpm, the fourth one long; two of another.
  std::vector<std::uint8_t> Fixture() {
    MidiWriter w(480);
    const int t0 = w.AddTrack();
    const int t1 = w.AddTrack();
    w.Tempo(t0, 0, 500000);
    // Pitches cycle through 84 to 88. At this tempo 60 ticks last 62.5 ms and the 200 ticks of
    // note 3 about 208 ms, which is what makes that tile "Multi" in the JSON test.
    for (int i = 0; i < 12; ++i) w.Note(t1, 240u * i, 84 + i % 5, i == 3 ? 200 : 60);
    // Pitches 60 and 62 count for the SuperEasy band: they show up in the summary but add no tiles
    // to a Normal level.
    w.Note(t1, 0, 60, 60);
    w.Note(t1, 240, 62, 60);
    return w.Bytes();
  }

  std::filesystem::path folder;
};

TEST_F(TilesChartTest, JsonListsTheTilesAndTheSummary) {
  const std::string file = Write("song.mid", Fixture());
  const RunResult r = Run("'" + file + "' --difficulty Normal --clip 0,1.5 --speed 1,1.25 --json");
  ASSERT_EQ(r.status, 0) << r.err;
  // parse throws on stray text, so with --json the standard output has to hold the JSON document
  // and nothing else.
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const auto& tiles = j.at("tiles");
  ASSERT_EQ(tiles.size(), 12u);
  const auto& first = tiles[0];
  for (const char* key : {"noteOrder", "timeAppear", "duration", "type", "stringIndex",
                          "indexTrack", "speedBegin", "noteEvent", "nodeID", "isLastNote"}) {
    EXPECT_TRUE(first.contains(key)) << key;
  }
  EXPECT_DOUBLE_EQ(first["timeAppear"].get<double>(), -0.1);  // the configuration's default
  EXPECT_EQ(first["type"], "Single");
  EXPECT_EQ(first["noteEvent"], 1);
  EXPECT_EQ(tiles[3]["type"], "Multi");
  EXPECT_EQ(tiles[11]["isLastNote"], true);
  // The last tile's marker depends on the number of segments, and two segments give 4. The note
  // starts at 11 * 0.25 = 2.75 s, well past the clip point at 1.5, hence segment 2 and speed 1.25.
  EXPECT_EQ(tiles[11]["noteEvent"], 4);
  EXPECT_EQ(tiles[11]["indexTrack"], 2);
  EXPECT_DOUBLE_EQ(tiles[11]["speedBegin"].get<double>(), 1.25);

  const auto& s = j.at("summary");
  EXPECT_EQ(s["tiles"], 12);
  EXPECT_EQ(s["tilesPerBand"]["Normal"], 12);
  EXPECT_EQ(s["tilesPerBand"]["SuperEasy"], 2);
  // The -0.1 s shift moves the tiles alike, so the gaps stay at 0.25 s.
  EXPECT_NEAR(s["shortestGap"].get<double>(), 0.25, 1e-6);
  EXPECT_NEAR(s["longestGap"].get<double>(), 0.25, 1e-6);
  EXPECT_EQ(s["segments"].size(), 2u);
}

TEST_F(TilesChartTest, ConfigurationAndSongIdChangeTheLevel) {
  const std::string file = Write("song.mid", Fixture());
  // The stream is a temporary: it is destroyed at the end of the statement, which writes and
  // closes the file before the tool reads it.
  std::ofstream(folder / "config.json")
      << R"({"AUDIO_DELAY_MIDI": 0, "TIME_MAXIMUM_SKIP_NOTE": 0.3})";
  const RunResult r = Run("'" + file + "' --difficulty normal --json --config '" +
                          (folder / "config.json").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_DOUBLE_EQ(j["tiles"][0]["timeAppear"].get<double>(), 0.0);
  // After the note at 0 the one at 0.25 s is too close, 0.5 s is kept, and so on up to 2.5 s.
  EXPECT_EQ(j["tiles"].size(), 6u);  // a 0.3 s minimum gap keeps every other note

  MidiWriter w(480);
  const int t = w.AddTrack();
  w.Note(t, 0, 74, 20);
  // One tick is about 1 ms at the default tempo, close enough for the two notes to become one dual
  // tile.
  w.Note(t, 1, 75, 20);
  const std::string pair = Write("pair.mid", w.Bytes());
  // The status is not checked here; if a run printed no JSON, parse would throw and fail the test.
  auto firstType = [&](const std::string& options) {
    const RunResult run = Run("'" + pair + "' --difficulty Easy --json " + options);
    return nlohmann::json::parse(run.out)["tiles"][0]["type"].get<std::string>();
  };
  EXPECT_EQ(firstType(""), "Dual_Single");
  // The same file gives another first tile here, so the song id alone changes how the pair is
  // treated.
  EXPECT_EQ(firstType("--song-id 5"), "Single");

  const RunResult text = Run("'" + file + "' --difficulty Normal");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("tiles per band"), std::string::npos);
  EXPECT_NE(text.out.find("shortest gap"), std::string::npos);
}

// Status 1 stands for input that cannot be turned into a level, status 2 for arguments the tool
// cannot accept.
TEST_F(TilesChartTest, BrokenInputFailsWithTheReadersError) {
  std::vector<std::uint8_t> cut = Fixture();
  // Losing 5 bytes leaves the last track shorter than the length its header declares.
  cut.resize(cut.size() - 5);
  const RunResult broken = Run("'" + Write("cut.mid", cut) + "'");
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(broken.out.empty());
  EXPECT_NE(broken.err.find("Invalid MIDI file: "), std::string::npos) << broken.err;

  const RunResult missing = Run("'" + (folder / "nothing.mid").string() + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);

  const RunResult empty = Run("'" + Write("empty.mid", {}) + "'");
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("MIDI file is empty"), std::string::npos);

  // The file itself is valid, but none of its notes lies in the SuperHard band.
  const RunResult noBand = Run("'" + Write("song.mid", Fixture()) + "' --difficulty SuperHard");
  EXPECT_EQ(noBand.status, 1);
  EXPECT_NE(noBand.err.find("no playable note"), std::string::npos);

  EXPECT_EQ(Run("'" + Write("song.mid", Fixture()) + "' --difficulty Hardest").status, 2);
  EXPECT_EQ(Run("'" + Write("song.mid", Fixture()) + "' --clip 0,x").status, 2);
  EXPECT_EQ(Run("").status, 2);
}

}  // namespace

#endif  // TILES_CHART_PATH
