// The menus through the real game from process start: the home screen the start-up opens, the
// song list and the settings reached with Tab, a language chosen with a click, back with Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

class MenuJourney : public ::testing::Test {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-menu-journey"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  void Run(std::vector<std::string> args) {
    args.insert(args.begin(), {TILES_EXE, "--headless", "--data-dir", (tmp / "data").string()});
    ASSERT_EQ(child.Start(args, {{"TILES_LOG", "info"}}), "");
    ASSERT_TRUE(child.Wait(120s)) << child.err();
    EXPECT_EQ(child.termSignal(), 0) << child.Describe();
  }
  fs::path tmp;
  ChildProcess child;
};

TEST_F(MenuJourney, HomeSongListSettingsAndTheLanguageByKeysAndClicks) {
  // The very first start shows the onboarding; the next ones open the home screen.
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  const auto shot = tmp / "japanese.png";
  std::ofstream(tmp / "journey.txt")
      << "wait-scene HomeUI within 60\n"
         "wait 0.5\n"
         "key Escape\n"  // the quest introduction of the first home screen
         "wait 0.5\n"
         "expect-scene HomeUI\n"
         "key Tab\n"
         "wait-scene SongList within 5\n"
         "key Right\n"
         "key Down\n"
         "key Tab\n"
         "wait-scene ChallengeListUI within 5\n"
         "key Tab\n"
         "wait-scene SettingUI within 5\n"
         "click Language\n"
         "wait-scene ChooseLanguagePopUp within 3\n"
         "click 日本語\n"
         "wait 0.5\n"
         "screenshot " +
             shot.string() +
             "\n"
             "key Escape\n"
             "wait 0.5\n"
             "expect-scene SettingUI\n"
             "key Escape\n"
             "wait-scene HomeUI within 5\n"
             "quit\n";
  Run({"--script", (tmp / "journey.txt").string()});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
  EXPECT_TRUE(fs::is_regular_file(shot));
  // The chosen language is kept in the settings store.
  std::ifstream settings(tmp / "data" / "config" / "settings.json");
  const std::string stored((std::istreambuf_iterator<char>(settings)),
                           std::istreambuf_iterator<char>());
  EXPECT_NE(stored.find("\"cache_language\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"Japanese\""), std::string::npos) << stored;
}

TEST_F(MenuJourney, KeysFromTheHomeScreenStartASongInTheGame) {
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  const auto shot = tmp / "started.png";
  std::ofstream(tmp / "journey.txt") << "wait-scene HomeUI within 60\n"
                                        "wait 0.5\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "key Tab\n"
                                        "wait-scene SongList within 5\n"
                                        "key Down\n"
                                        "key Enter\n"
                                        "wait-scene MainGame within 10\n"
                                        "wait 2\n"
                                        "screenshot " +
                                            shot.string() + "\nquit\n";
  Run({"--script", (tmp / "journey.txt").string()});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Song clicked songs/lullaby.mp3"), std::string::npos) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
  EXPECT_TRUE(fs::is_regular_file(shot));
}

// The round trip: a song started from the list, its run over, the offer declined, the result
// screen, and its menu button back to the song list.
TEST_F(MenuJourney, FromTheSongListThroughARunAndItsResultsBackToTheList) {
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  std::ofstream(tmp / "journey.txt") << "wait-scene HomeUI within 60\n"
                                        "wait 0.5\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "key Tab\n"
                                        "wait-scene SongList within 5\n"
                                        "key Down\n"
                                        "key Enter\n"
                                        "wait-scene MainGame within 10\n"
                                        "wait 1\n"
                                        "key Space\n"  // the start tile; then no press: a miss
                                        "click No thanks within 30\n"
                                        "wait-scene ResultUI within 30\n"
                                        "wait 1\n"
                                        "click Menu within 10\n"
                                        "wait 1\n"
                                        "expect-scene SongList\n"
                                        "quit\n";
  // The menus are what is walked here; the result screen's full-screen ad is tested with the ads.
  Run({"--script", (tmp / "journey.txt").string(), "--no-ads"});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Run over"), std::string::npos) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
}

// --scene goes through the start-up first: the screen it opens shows its texts, the menu's bars
// and the player's songs, as it would when reached by a tap, and the bars lead on from it.
TEST_F(MenuJourney, SceneFromTheCommandLineOpensAfterTheStartUp) {
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  std::ofstream(tmp / "journey.txt") << "wait-scene SettingUI within 60\n"
                                        "wait 0.5\n"
                                        "click Language within 5\n"
                                        "wait-scene ChooseLanguagePopUp within 3\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "click Songs within 5\n"
                                        "wait-scene SongList within 5\n"
                                        "wait 0.5\n"
                                        "key Down\n"  // the first song of the list
                                        "key Enter\n"
                                        "wait-scene MainGame within 10\n"
                                        "quit\n";
  Run({"--scene", "SettingUI", "--script", (tmp / "journey.txt").string()});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
}

// A run left from its pause menu, then another song: the board of the left run must not keep
// tiles that point into the level the next song's loading replaces (found by the screen walker
// as a use after free; ASan stops the game there).
TEST_F(MenuJourney, ARunLeftFromItsPauseThenAnotherSongStartsCleanly) {
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  std::ofstream(tmp / "journey.txt") << "wait-scene HomeUI within 60\n"
                                        "wait 0.5\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "key Tab\n"
                                        "wait-scene SongList within 5\n"
                                        "key Down\n"
                                        "key Enter\n"
                                        "wait-scene MainGame within 10\n"
                                        "wait 4\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "click Song list within 5\n"
                                        "wait-scene SongList within 5\n"
                                        "wait 1\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "key Enter\n"
                                        "wait-scene MainGame within 10\n"
                                        "wait 5\n"
                                        "quit\n";
  Run({"--bot", "perfect", "--script", (tmp / "journey.txt").string()});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
}

// The catalogue's song without note data: picked from the list, its level made from its audio
// by the game screen's own loader, and a run started on it with the start tile.
TEST_F(MenuJourney, TheSongMadeByEarPlaysFromTheSongList) {
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  std::string script =
      "wait-scene HomeUI within 60\n"
      "wait 0.5\n"
      "key Escape\n"
      "wait 0.5\n"
      "key Tab\n"
      "wait-scene SongList within 5\n";
  // The thirteenth song of the list.
  for (int i = 0; i < 13; ++i) script += "key Down\n";
  script +=
      "key Enter\n"
      "wait-scene MainGame within 10\n"
      "wait 6\n"
      "key Space\n"  // the start tile; then no press: a miss ends the run
      "click No thanks within 30\n"
      "quit\n";
  std::ofstream(tmp / "journey.txt") << script;
  Run({"--script", (tmp / "journey.txt").string(), "--no-ads"});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  EXPECT_NE(child.err().find("Analyzing song from clip jinglebellsbyear.mp3"), std::string::npos)
      << child.err();
  EXPECT_NE(child.err().find("Number of tiles analyzed = "), std::string::npos) << child.err();
  EXPECT_EQ(child.err().find("has no note data and this build has no audio analysis"),
            std::string::npos)
      << child.err();
  EXPECT_NE(child.err().find("Run over"), std::string::npos) << child.err();
  EXPECT_NE(child.err().find("Journey finished"), std::string::npos) << child.err();
}

// The player's own music from the song list: its own tab lists the files with their states, a
// file that cannot be played says why and stays on the list, and a MIDI file plays with its
// sound made on the loading screen, its progress shown there.
TEST_F(MenuJourney, AMidiFileOfMyMusicPlaysFromItsTabOfTheSongList) {
  const fs::path real = "/usr/share/planetblupi/music/music000.mid";
  ASSERT_TRUE(fs::is_regular_file(real)) << "scripts/setup installs planetblupi-music-midi";
  const fs::path music = tmp / "my-music";
  fs::create_directories(music);
  fs::copy_file(real, music / "tune.mid");
  std::ofstream(music / "broken.mid") << "MThd but nothing after";
  Run({"--until-home"});
  ASSERT_EQ(child.exitCode(), 0) << child.err();
  const auto shot = tmp / "my-music.png";
  std::ofstream(tmp / "journey.txt") << "wait-scene HomeUI within 60\n"
                                        "wait 0.5\n"
                                        "key Escape\n"
                                        "wait 0.5\n"
                                        "key Tab\n"
                                        "wait-scene SongList within 5\n"
                                        "key Right\n"
                                        "key Right\n"
                                        "key Right\n"
                                        "wait 0.5\n"
                                        "screenshot " +
                                            shot.string() +
                                            "\n"
                                            "key Down\n"  // broken.mid
                                            "key Enter\n"
                                            "wait-scene MessageBoxPopup within 3\n"
                                            "click OK within 3\n"
                                            "wait 0.5\n"
                                            "expect-scene SongList\n"
                                            "key Down\n"  // tune.mid
                                            "key Enter\n"
                                            "wait-scene MainGame within 10\n"
                                            "wait 30\n"
                                            "quit\n";
  Run({"--bot", "perfect", "--no-ads", "--music-dir", music.string(), "--script",
       (tmp / "journey.txt").string()});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  const std::string& err = child.err();
  EXPECT_NE(err.find("Journey finished"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_regular_file(shot));
  EXPECT_NE(err.find("Rendering the sound of " + (music / "tune.mid").string()), std::string::npos)
      << err;
  EXPECT_NE(err.find("Rendering the sound: 0%"), std::string::npos) << err;
  EXPECT_NE(err.find("The song's sound is rendered"), std::string::npos) << err;
  EXPECT_NE(err.find("Song start: tune"), std::string::npos) << err;
  EXPECT_EQ(err.find("Song start: broken"), std::string::npos) << err;
  // The sound is kept for the next play.
  EXPECT_TRUE(fs::is_directory(tmp / "data" / "midi-sound"));
}

}  // namespace
