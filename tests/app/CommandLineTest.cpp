// The game executable run as a player runs it: each command line with the exit code and the
// message it must give, screenshots decoded from the written file, and stops by signal.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;

namespace {

using namespace std::chrono_literals;

// Sanitizer builds decode the song audio slowly; a hang still ends the test.
constexpr auto kRunLimit = 60s;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Unset, the game has no display to open a window on.
const std::vector<ChildProcess::EnvChange> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                         {"WAYLAND_DISPLAY", std::nullopt},
                                                         {"SDL_VIDEODRIVER", std::nullopt}};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = testing_support::MakeTempFolder("tiles-cli");
    std::ofstream(tmp / "file") << "not a folder\n";
    fs::create_directories(tmp / "folder.png");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }

  // "{tmp}" in an argument or a message stands for the test's own folder.
  std::string Fill(const std::string& text) const { return Replace(text, "{tmp}", tmp.string()); }

  // Runs the game with `args`; saves stay in the test folder unless the case names another.
  ChildProcess& Run(const std::vector<std::string>& args,
                    std::vector<ChildProcess::EnvChange> env = {}) {
    std::vector<std::string> argv = {TILES_EXE};
    for (const auto& a : args) argv.push_back(Fill(a));
    env.insert(env.begin(), {{"TILES_DATA_DIR", (tmp / "data").string()}, {"TILES_LOG", "info"}});
    child = std::make_unique<ChildProcess>();
    const std::string error = child->Start(argv, env);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(child->Wait(kRunLimit)) << "still running after the time limit\n"
                                        << child->Describe();
    return *child;
  }

  fs::path tmp;
  std::unique_ptr<ChildProcess> child;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> stderrHas;  // each must appear ("{tmp}": the test folder)
  std::vector<ChildProcess::EnvChange> env = {};
  std::vector<std::string> madeFiles = {};  // paths under the test folder that must exist after
  std::vector<std::string> notMade = {};    // ... and that must not
  std::string stdoutHas = {};
};

// Test names in ctest's list carry the case name, not the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // A flag missing its value does not take the next flag as one.
      {"FramesBeforeAFlag",
       {"--frames", "--headless"},
       2,
       {"tiles: --frames needs a value (N) before --headless"}},
      {"FramesLast", {"--headless", "--frames"}, 2, {"tiles: --frames needs a value (N)\n"}},
      {"DataDirBeforeAFlag",
       {"--data-dir", "--headless", "--frames", "1"},
       2,
       {"--data-dir needs a value (DIR) before --headless"},
       {},
       {},
       {"--headless"}},
      {"ScreenshotBeforeAFlag",
       {"--screenshot", "--headless"},
       2,
       {"--screenshot needs a value (FILE) before --headless"}},
      {"PlayBeforeAFlag", {"--play", "--autoplay"}, 2, {"--play needs a value (SONG)"}},
      {"ValueAfterEquals", {"--headless", "--frames=3"}, 0, {"Game stopped after 3 frames"}},
      {"SwitchWithAValue", {"--headless=yes"}, 2, {"tiles: --headless takes no value"}},
      {"FramesNotANumber", {"--headless", "--frames", "ten"}, 2, {"--frames needs a whole number"}},
      {"FramesNegative", {"--headless", "--frames", "-1"}, 2, {"--frames needs a whole number"}},
      {"UnknownOption", {"--no-such-option"}, 2, {"tiles: unknown option --no-such-option"}},
      {"StrayArgument", {"--headless", "lullaby"}, 2, {"tiles: unknown option lullaby"}},
      {"Help", {"--help"}, 0, {}, {}, {}, {}, "--screenshot FILE"},
      {"HelpNamesTheScreenshotFrame", {"-h"}, 0, {}, {}, {}, {}, "default 60"},
      // Difficulty names in any case; an unknown one lists the valid ones.
      {"DifficultyLowerCase",
       {"--play", "lullaby", "--difficulty", "easy", "--headless", "--frames", "1"},
       0,
       {"Playing Lullaby (Easy, ", "Game stopped after 1 frames"}},
      {"DifficultyMixedCase",
       {"--play", "lullaby", "--difficulty", "sUPERhARD", "--headless", "--frames", "1"},
       0,
       {"Playing Lullaby (SuperHard, "}},
      {"DifficultyUnknown",
       {"--play", "lullaby", "--difficulty", "hard", "--headless"},
       2,
       {"tiles: unknown difficulty hard; difficulties: SuperEasy, Easy, Normal, Advanced, "
        "SuperHard"}},
      {"SongUnknown",
       {"--play", "no-such-song", "--headless", "--frames", "1"},
       2,
       {"tiles: no song no-such-song in the catalogue; songs: lullaby"}},
      // The window error names the limits.
      {"WindowTooSmall",
       {"--window", "10x10", "--headless"},
       2,
       {"--window needs a size such as 540x960, each side from 64 to 16384 (got 10x10)"}},
      {"WindowTooLarge",
       {"--window", "540x20000", "--headless"},
       2,
       {"each side from 64 to 16384"}},
      {"WindowOneSide", {"--window", "540", "--headless"}, 2, {"each side from 64 to 16384"}},
      // --scene opens screens only.
      {"ScenePopup",
       {"--scene", "MessageBoxPopup", "--headless", "--frames", "1"},
       2,
       {"tiles: --scene opens screens only, not MessageBoxPopup; screens: Demo, SSEmpty"}},
      {"SceneOneButtonNotice",
       {"--scene", "MessageInviteFriends", "--headless", "--frames", "1"},
       2,
       {"--scene opens screens only, not MessageInviteFriends"}},
      {"SceneUnknown",
       {"--scene", "Nowhere", "--headless", "--frames", "1"},
       2,
       {"tiles: no screen named Nowhere; screens: Demo, SSEmpty"}},
      {"SceneDemo",
       {"--scene", "Demo", "--headless", "--frames", "2"},
       0,
       {"Game stopped after 2 frames"}},
      // The data folder must be a folder the game can write to, checked before anything starts.
      {"DataDirIsAFile",
       {"--data-dir", "{tmp}/file", "--headless", "--frames", "1"},
       2,
       {"tiles: the data folder {tmp}/file is not a folder"}},
      {"DataDirInProc",
       {"--data-dir", "/proc/self", "--headless", "--frames", "1"},
       2,
       {"tiles: the data folder /proc/self cannot be written to"}},
      {"DataDirUnderAFile",
       {"--data-dir", "{tmp}/file/saves", "--headless", "--frames", "1"},
       2,
       {"tiles: the data folder {tmp}/file/saves cannot be made"}},
      {"DataDirFromTheEnvironment",
       {"--headless", "--frames", "1"},
       1,
       {"tiles: the data folder /proc/self cannot be written to"},
       {{"TILES_DATA_DIR", "/proc/self"}}},
      {"DataDirMade",
       {"--data-dir", "{tmp}/new/saves", "--headless", "--frames", "1"},
       0,
       {"Game started; data folder {tmp}/new/saves"},
       {},
       {"new/saves/config"}},
      // Screenshots end after their frame, go only into folders that exist, and only as PNG.
      {"ScreenshotDefaultFrames",
       {"--headless", "--screenshot", "{tmp}/shot.png"},
       0,
       {"Screenshot written to {tmp}/shot.png", "Game stopped after 60 frames"},
       {},
       {"shot.png"}},
      {"ScreenshotOneFrame",
       {"--headless", "--screenshot", "{tmp}/shot.png", "--frames", "1"},
       0,
       {"Game stopped after 1 frames"},
       {},
       {"shot.png"}},
      {"ScreenshotFrameZero",
       {"--headless", "--screenshot", "{tmp}/shot.png", "--frames", "0"},
       0,
       {"Game stopped after 60 frames"},
       {},
       {"shot.png"}},
      {"ScreenshotInAWindow",
       {"--screenshot", "{tmp}/shot.png", "--play", "lullaby"},
       0,
       {"Game stopped after 60 frames"},
       {},
       {"shot.png"}},
      {"ScreenshotWithoutADisplay",
       {"--screenshot", "{tmp}/shot.png"},
       0,
       {"drawing the screenshot offscreen", "Game stopped after 60 frames"},
       kNoDisplay,
       {"shot.png"}},
      {"ScreenshotUppercasePng",
       {"--headless", "--screenshot", "{tmp}/SHOT.PNG", "--frames", "1"},
       0,
       {"Game stopped after 1 frames"},
       {},
       {"SHOT.PNG"}},
      {"ScreenshotMissingFolder",
       {"--headless", "--screenshot", "{tmp}/missing/shot.png"},
       2,
       {"tiles: cannot write the screenshot {tmp}/missing/shot.png: the folder {tmp}/missing does "
        "not exist"},
       {},
       {},
       {"missing"}},
      {"ScreenshotJpeg",
       {"--headless", "--screenshot", "{tmp}/shot.jpg"},
       2,
       {"tiles: --screenshot writes PNG only: name the file FILE.png (got {tmp}/shot.jpg)"},
       {},
       {},
       {"shot.jpg"}},
      {"ScreenshotNoExtension",
       {"--headless", "--screenshot", "{tmp}/shot"},
       2,
       {"--screenshot writes PNG only"},
       {},
       {},
       {"shot"}},
      {"ScreenshotOntoAFolder",
       {"--headless", "--screenshot", "{tmp}/folder.png"},
       2,
       {"tiles: cannot write the screenshot {tmp}/folder.png: {tmp}/folder.png is a folder"}},
      // Without a display a run that needs a window says so instead of running unseen.
      {"NoDisplay",
       {"--play", "lullaby"},
       1,
       {"tiles: no window can be opened: No display", "Run with --headless"},
       kNoDisplay},
      {"NoDisplayHeadless",
       {"--headless", "--frames", "2"},
       0,
       {"Game stopped after 2 frames"},
       kNoDisplay},
  };
  return cases;
}

class CommandLineCases : public CommandLineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CommandLineCases, ExitCodeAndMessage) {
  const Case& c = GetParam();
  const ChildProcess& run = Run(c.args, c.env);
  // Exactly this code: a crash or a sanitizer report must not pass for an expected failure.
  EXPECT_EQ(run.termSignal(), 0) << run.Describe();
  EXPECT_EQ(run.exitCode(), c.exitCode) << run.Describe();
  for (const auto& text : c.stderrHas) {
    EXPECT_NE(run.err().find(Fill(text)), std::string::npos)
        << "stderr lacks: " << Fill(text) << "\n"
        << run.Describe();
  }
  if (!c.stdoutHas.empty()) {
    EXPECT_NE(run.out().find(c.stdoutHas), std::string::npos) << run.Describe();
  }
  EXPECT_EQ(run.err().find("Sanitizer"), std::string::npos) << run.Describe();
  EXPECT_EQ(run.err().find("runtime error"), std::string::npos) << run.Describe();
  for (const auto& path : c.madeFiles) EXPECT_TRUE(fs::exists(tmp / path)) << path;
  for (const auto& path : c.notMade) EXPECT_FALSE(fs::exists(tmp / path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Tiles, CommandLineCases, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The written file is a PNG that decodes to the asked size and shows the board, not one colour.
TEST_F(CommandLineTest, ScreenshotIsAPngOfTheWindowSize) {
  struct Shot {
    std::vector<std::string> args;
    int width;
    int height;
  };
  const Shot shots[] = {
      {{"--headless", "--play", "lullaby", "--window", "360x640"}, 360, 640},
      {{"--headless", "--play", "lullaby", "--frames", "1"}, 540, 960},
      {{"--play", "lullaby", "--window", "300x500", "--frames", "30"}, 300, 500},
  };
  for (const Shot& shot : shots) {
    const fs::path file = tmp / "board.png";
    fs::remove(file);
    std::vector<std::string> args = shot.args;
    args.insert(args.end(), {"--screenshot", file.string()});
    const ChildProcess& run = Run(args);
    ASSERT_EQ(run.exitCode(), 0) << run.Describe();

    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    ASSERT_NE(rw, nullptr) << file;
    EXPECT_TRUE(IMG_isPNG(rw)) << "not PNG bytes";
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, shot.width);
    EXPECT_EQ(image->h, shot.height);
    std::set<Uint32> colours;
    for (int y = 0; y < image->h; y += 4) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                        y * image->pitch);
      for (int x = 0; x < image->w; x += 4) colours.insert(row[x]);
    }
    SDL_FreeSurface(image);
    EXPECT_GE(colours.size(), 4u) << "the picture is nearly one colour";
  }
}

// Ctrl+C and SIGTERM end a running game through its frame loop: saved, logged, exit code 0.
TEST_F(CommandLineTest, StopSignalsEndTheRunCleanly) {
  struct Stop {
    int signal;
    const char* name;
    std::vector<std::string> args;
  };
  const Stop stops[] = {
      {SIGTERM, "SIGTERM", {"--headless"}},
      {SIGINT, "SIGINT", {"--headless"}},
      {SIGTERM, "SIGTERM", {"--play", "lullaby"}},  // in a window, on the real clock
      {SIGINT, "SIGINT", {"--play", "lullaby", "--autoplay"}},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(std::string(stop.name) + " " + stop.args.back());
    std::vector<std::string> argv = {TILES_EXE};
    argv.insert(argv.end(), stop.args.begin(), stop.args.end());
    ChildProcess game;
    ASSERT_EQ(
        game.Start(argv, {{"TILES_DATA_DIR", (tmp / "data").string()}, {"TILES_LOG", "info"}}), "");
    ASSERT_TRUE(game.WaitForStderr("Game started", kRunLimit)) << game.err();
    game.Signal(stop.signal);
    ASSERT_TRUE(game.Wait(30s)) << "did not stop\n" << game.Describe();
    EXPECT_EQ(game.termSignal(), 0) << game.Describe();
    EXPECT_EQ(game.exitCode(), 0) << game.Describe();
    EXPECT_NE(game.err().find(std::string(stop.name) + " received: stopping"), std::string::npos)
        << game.Describe();
    EXPECT_NE(game.err().find("Game stopped after "), std::string::npos) << game.Describe();
  }
}

}  // namespace
