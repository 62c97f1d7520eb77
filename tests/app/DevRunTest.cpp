// The developer entry of the game executable: `tiles --play FILE.mid --audio FILE --bot NAME`
// on a note file and a WAV made here and on a content-pack song, read back from its JSON line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
};

// Runs the game with `args`, bounded by `timeout`, and keeps what it printed on stdout.
Outcome RunTiles(const std::string& args, int timeoutSeconds = 240) {
  const std::string command =
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TILES_TEST=1 "
      "timeout " +
      std::to_string(timeoutSeconds) + " " + TILES_PATH + " " + args + " 2>/dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    outcome.out += buffer.data();
  }
  const int status = pclose(pipe);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

nlohmann::json LastJsonLine(const std::string& out) {
  const auto end = out.find_last_not_of('\n');
  const auto start = out.rfind('\n', end);
  const std::string line = out.substr(start == std::string::npos ? 0 : start + 1);
  return nlohmann::json::parse(line, nullptr, false);
}

void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A one-track MIDI file: `count` short notes in the Advanced band, one every half second at
// 120 beats a minute, with every eighth one held long.
void WriteMidi(const fs::path& path, int count) {
  std::vector<std::uint8_t> track;
  const std::uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500000 us a beat
  track.insert(track.end(), std::begin(tempo), std::end(tempo));
  std::uint32_t rest = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t note = static_cast<std::uint8_t>(96 + i % 4);
    const std::uint32_t length = i % 8 == 7 ? 400 : 60;  // ticks; 480 a beat
    track.push_back(static_cast<std::uint8_t>(rest > 127 ? 0x80 | (rest >> 7) : rest));
    if (rest > 127) track.push_back(static_cast<std::uint8_t>(rest & 0x7F));
    track.insert(track.end(), {0x90, note, 100});
    track.push_back(static_cast<std::uint8_t>(0x80 | (length >> 7)));
    track.push_back(static_cast<std::uint8_t>(length & 0x7F));
    track.insert(track.end(), {0x80, note, 0});
    rest = 480 - length;
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  PutBe(file, 6, 4);
  PutBe(file, 0, 2);
  PutBe(file, 1, 2);
  PutBe(file, 480, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBe(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

class DevRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::MakeTempFolder("tiles-devrun");
    midi = dir / "fixture.mid";
    wav = dir / "fixture.wav";
    WriteMidi(midi, 24);
    test_signals::WriteTone(wav, 48000, 14.0, 440.0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Fixture(const std::string& more, const std::string& data) const {
    return "--play " + midi.string() + " --audio " + wav.string() + " --headless " + more +
           " --data-dir " + (dir / data).string();
  }
  fs::path dir, midi, wav;
};

// The song keeps step with the board on a hand-made level, stepped with the game's clock and in
// real time on the silent output; the result line has every figure.
TEST_F(DevRunTest, FixtureRunsInStepAndReportsItsResult) {
  for (const std::string& clock : {std::string(), std::string(" --realtime")}) {
    const Outcome run =
        RunTiles(Fixture("--bot perfect --seconds " + std::string(clock.empty() ? "40" : "12") +
                             clock + " --distance 900 --lead-in 800 --speed 1,1.1,1.2",
                         "d" + std::to_string(clock.size())));
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json line = LastJsonLine(run.out);
    ASSERT_TRUE(line.is_object()) << run.out;
    for (const char* key : {"song", "score", "stars", "crowns", "perfect", "good", "bad",
                            "tiles_pressed", "loops", "state", "ended", "sync"}) {
      EXPECT_TRUE(line.contains(key)) << key;
    }
    EXPECT_EQ(line["song"], "fixture");
    EXPECT_EQ(line["ended"], "time");
    EXPECT_GT(line["tiles_pressed"].get<int>(), 10);
    EXPECT_EQ(line["bad"], 0);
    EXPECT_GT(line["sync"]["presses"].get<int>(), 10);
    EXPECT_LE(line["sync"]["max_ms"].get<double>(), 30.0) << clock << " " << line.dump();
    if (clock.empty()) {
      EXPECT_GE(line["loops"].get<int>(), 2) << line.dump();
    }
  }
}

// A real MIDI file that no one here wrote, with no band in it and nothing beside it: its default
// band is arranged from the music, its sound rendered from the file on the first run and taken
// from the cache on the second. A note file with audio of its name beside it plays that instead.
TEST_F(DevRunTest, ANoteFileWithoutAudioPlaysWithItsOwnSound) {
  const fs::path real = "/usr/share/games/openttd/baseset/openmsx/be_sharp_bw_redfarn.mid";
  ASSERT_TRUE(fs::is_regular_file(real)) << "scripts/setup installs openttd-openmsx";
  const fs::path song = dir / "music" / "song.mid";
  fs::create_directories(song.parent_path());
  fs::copy_file(real, song);
  const fs::path data = dir / "own";
  fs::file_time_type rendered{};
  for (int run = 0; run < 2; ++run) {
    const Outcome o =
        RunTiles("--play " + song.string() + " --headless --bot perfect --seconds 30 --data-dir " +
                 data.string());
    ASSERT_EQ(o.code, 0) << o.out;
    const nlohmann::json line = LastJsonLine(o.out);
    ASSERT_TRUE(line.is_object()) << o.out;
    EXPECT_GT(line["tiles_pressed"].get<int>(), 20) << line.dump();
    EXPECT_EQ(line["bad"], 0) << line.dump();
    EXPECT_EQ(line["ended"], "time") << line.dump();
    EXPECT_GT(line["level_tiles"].get<int>(), 100) << line.dump();
    EXPECT_GE(line["distance_per_second"].get<double>(), 1000.0) << line.dump();
    std::vector<fs::path> sounds;
    for (const auto& e : fs::directory_iterator(data / "midi-sound")) sounds.push_back(e.path());
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_GT(fs::file_size(sounds[0]), 44u * 1000u);
    if (run == 0) rendered = fs::last_write_time(sounds[0]);
    if (run == 1) {
      EXPECT_EQ(fs::last_write_time(sounds[0]), rendered) << "rendered again";
    }
  }
  // The fixture's own tone sits beside its note file.
  const Outcome beside =
      RunTiles("--play " + midi.string() + " --headless --bot perfect --seconds 10 --data-dir " +
               (dir / "beside").string());
  ASSERT_EQ(beside.code, 0) << beside.out;
  EXPECT_GT(LastJsonLine(beside.out)["tiles_pressed"].get<int>(), 5);
  EXPECT_FALSE(fs::exists(dir / "beside" / "midi-sound"));
}

// "My music" with a MIDI file in it: listed as new, played with its rendered sound, then ready,
// and played again straight from the cached sound.
TEST_F(DevRunTest, AMidiFileOfMyMusicPlaysWithItsRenderedSound) {
  const fs::path real = "/usr/share/planetblupi/music/music000.mid";
  ASSERT_TRUE(fs::is_regular_file(real)) << "scripts/setup installs planetblupi-music-midi";
  const fs::path music = dir / "my-music";
  fs::create_directories(music);
  fs::copy_file(real, music / "tune.mid");
  const std::string where =
      " --music-dir " + music.string() + " --data-dir " + (dir / "d").string();
  const Outcome listed = RunTiles("--list-music" + where);
  ASSERT_EQ(listed.code, 0) << listed.out;
  EXPECT_NE(listed.out.find("new         tune  (tune.mid)"), std::string::npos) << listed.out;
  fs::file_time_type rendered{};
  for (int run = 0; run < 2; ++run) {
    const Outcome o = RunTiles("--play music:1 --headless --bot perfect --seconds 30" + where);
    ASSERT_EQ(o.code, 0) << o.out;
    const nlohmann::json line = LastJsonLine(o.out);
    ASSERT_TRUE(line.is_object()) << o.out;
    EXPECT_GT(line["tiles_pressed"].get<int>(), 5) << line.dump();
    EXPECT_EQ(line["bad"], 0) << line.dump();
    const fs::path sounds = dir / "d" / "midi-sound";
    ASSERT_TRUE(fs::is_directory(sounds));
    const fs::path sound = fs::directory_iterator(sounds)->path();
    if (run == 0) rendered = fs::last_write_time(sound);
    if (run == 1) {
      EXPECT_EQ(fs::last_write_time(sound), rendered) << "rendered again";
    }
  }
  const Outcome again = RunTiles("--list-music" + where);
  EXPECT_NE(again.out.find("ready       tune  (tune.mid)"), std::string::npos) << again.out;
}

// Two runs with the same seed give the same line; the profile keeps a run's best score.
TEST_F(DevRunTest, SeededRunsRepeatAndTheBestScoreIsKept) {
  const Outcome first = RunTiles(Fixture("--bot sloppy --seconds 30 --seed 11", "a"));
  const Outcome second = RunTiles(Fixture("--bot sloppy --seconds 30 --seed 11", "b"));
  ASSERT_EQ(first.code, 0);
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(LastJsonLine(first.out), LastJsonLine(second.out));
  const nlohmann::json again =
      LastJsonLine(RunTiles(Fixture("--bot perfect --seconds 5", "a")).out);
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again["best_before"], LastJsonLine(first.out)["score"]);
}

// Bots that press early or late land in the good band every time.
TEST_F(DevRunTest, EarlyAndLateBotsPressGood) {
  for (const char* bot : {"early", "late"}) {
    const nlohmann::json line = LastJsonLine(
        RunTiles(Fixture(std::string("--bot ") + bot + " --seconds 20", std::string("e") + bot))
            .out);
    ASSERT_TRUE(line.is_object()) << bot;
    EXPECT_EQ(line["perfect"], 0) << bot;
    EXPECT_GT(line["good"].get<int>(), 10) << bot;
  }
}

TEST_F(DevRunTest, ContentPackSongWithTheSameFlags) {
  const Outcome run = RunTiles("--play lullaby --headless --bot perfect --seconds 300 --data-dir " +
                               (dir / "pack").string());
  ASSERT_EQ(run.code, 0);
  const nlohmann::json line = LastJsonLine(run.out);
  ASSERT_TRUE(line.is_object()) << run.out;
  EXPECT_GE(line["loops"].get<int>(), 3);
  EXPECT_LE(line["sync"]["max_ms"].get<double>(), 30.0) << line.dump();
  EXPECT_GE(line["crowns"].get<int>(), 3);
}

// The tutorial on the board `--play` builds: as from the tutorial offer (done before, so no
// prompt) the test player taps the guided tiles and plays its three; a first tutorial waits on
// its prompt, which the test player cannot answer.
TEST_F(DevRunTest, TheTutorialRunsOnTheCommandLinesBoard) {
  fs::create_directories(dir / "offer" / "config");
  std::ofstream(dir / "offer" / "config" / "settings.json") << R"({"tutorial2": 1})";
  const Outcome offer = RunTiles(Fixture("--tutorial --bot perfect --seconds 25", "offer"));
  ASSERT_EQ(offer.code, 0);
  const nlohmann::json line = LastJsonLine(offer.out);
  ASSERT_TRUE(line.is_object()) << offer.out;
  EXPECT_EQ(line["tiles_pressed"].get<int>(), 8) << line.dump();
  EXPECT_EQ(line["perfect"].get<int>(), 5) << line.dump();
  EXPECT_EQ(line["bad"].get<int>(), 3) << line.dump();  // the three the tutorial played itself
  EXPECT_EQ(line["ended"], "time");
  EXPECT_LE(line["sync"]["max_ms"].get<double>(), 30.0) << line.dump();

  const Outcome first = RunTiles(Fixture("--tutorial --bot perfect --seconds 5", "first"));
  ASSERT_EQ(first.code, 0);
  const nlohmann::json waiting = LastJsonLine(first.out);
  ASSERT_TRUE(waiting.is_object()) << first.out;
  EXPECT_EQ(waiting["tiles_pressed"].get<int>(), 0) << waiting.dump();
}

TEST_F(DevRunTest, BadFlagsAreRefused) {
  for (const std::string& args :
       {Fixture("--bot wild", "x"), Fixture("--clip 0,x,3", "x"), Fixture("--seconds -4", "x"),
        Fixture("--speed 1,2 --clip 0,3,6", "x"), Fixture("--seed", "x")}) {
    EXPECT_EQ(RunTiles(args, 30).code, 2) << args;
  }
}

}  // namespace
