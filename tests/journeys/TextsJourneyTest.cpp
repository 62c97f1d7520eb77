// Every text on the screens a player reaches, in each of the game's languages, comes from the
// localisation table: the game starts under each system locale and the journey checks the menus,
// the pop-ups, the timing and the keys-and-display screens, a run, its pause menu, the continue
// offer and the result screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

// Menus, then the pop-ups opened by name over the home screen (Escape closes each).
constexpr const char* kMenus =
    "wait-scene HomeUI within 60\nwait 0.5\ncheck-texts\nkey Escape\nwait 0.5\n"
    "expect-scene HomeUI\ncheck-texts\n"
    "open SongList\nwait-scene SongList within 5\nwait 1\ncheck-texts\n"
    "open SettingUI\nwait-scene SettingUI within 5\nwait 1\ncheck-texts\n"
    "open CalibrationUI\nwait-scene CalibrationUI within 5\nwait 1\ncheck-texts\n"
    "open ControlsUI\nwait-scene ControlsUI within 5\nwait 1\ncheck-texts\n"
    "open SettingUI\nwait-scene SettingUI within 5\nwait 1\n"
    "open ChooseLanguagePopUp\nwait-scene ChooseLanguagePopUp within 5\nwait 1\ncheck-texts\n"
    "key Escape\nwait 1\n"
    "open HomeUI\nwait-scene HomeUI within 5\nwait 1\n"
    "open LivesPopup\nwait-scene LivesPopup within 5\nwait 1\ncheck-texts\nkey Escape\nwait 1\n"
    "open DailyAchivement\nwait-scene DailyAchivement within 5\nwait 1\ncheck-texts\n"
    "key Escape\nwait 1\n"
    "open ProfilePopup\nwait-scene ProfilePopup within 5\nwait 1\ncheck-texts\nkey Escape\nwait 1\n"
    "open ChallengeListUI\nwait-scene ChallengeListUI within 5\nwait 1\ncheck-texts\n"
    "open DailyLeaderBoard\nwait-scene DailyLeaderBoard within 5\nwait 1\ncheck-texts\n"
    "key Escape\nwait 1\n"
    "open HomeUI\nwait-scene HomeUI within 5\nwait 1\nkey Escape\nwait 0.5\ncheck-texts\n"
    "quit\n";

// A run: in play, paused, lost (the start tile pressed, then nothing), the offer declined by the
// back key, the result screen under the house card and without it.
constexpr const char* kRun =
    "wait-scene MainGame within 30\nwait 1\ncheck-texts\nkey Space\nwait 1\nkey Escape\nwait 0.5\n"
    "check-texts\nkey Escape\nwait 0.5\n"
    "wait-scene ContinuePopup within 40\nwait 0.5\ncheck-texts\nkey Escape\n"
    "wait-scene ResultUI within 10\nwait 4\ncheck-texts\nclick X\nwait 1\ncheck-texts\nquit\n";

class TextsJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-texts-journey"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  // Runs the game under the parameter's locale; the first start picks the language from it.
  void Run(std::vector<std::string> args) {
    args.insert(args.begin(), {TILES_EXE, "--headless", "--data-dir", (tmp / "data").string()});
    ChildProcess child;
    ASSERT_EQ(child.Start(args, {{"TILES_LOG", "info"},
                                 {"LC_ALL", std::string(GetParam())},
                                 {"LC_MESSAGES", std::nullopt},
                                 {"LANG", std::nullopt}}),
              "");
    ASSERT_TRUE(child.Wait(180s)) << child.err();
    EXPECT_EQ(child.exitCode(), 0) << child.err();
    log += child.err();
  }
  void Journey(const std::string& steps, std::vector<std::string> args = {}) {
    const fs::path script = tmp / "journey.txt";
    std::ofstream(script) << steps;
    args.insert(args.begin(), {"--script", script.string()});
    Run(args);
  }
  fs::path tmp;
  std::string log;
};

TEST_P(TextsJourney, EveryShownTextComesFromTheTable) {
  Run({"--until-home"});
  Journey(kMenus);
  Journey(kRun, {"--song", "lullaby"});
  // The checks ran (and a failed one ends the journey with its texts in the log).
  EXPECT_NE(log.find("Checked "), std::string::npos) << log;
  EXPECT_EQ(log.find("not from the table"), std::string::npos) << log;
  EXPECT_EQ(log.find("raw key"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsJourney,
                         ::testing::Values("en_US.UTF-8", "vi_VN.UTF-8", "ja_JP.UTF-8",
                                           "es_ES.UTF-8", "ru_RU.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& language) {
                           return std::string(language.param).substr(0, 2);
                         });

}  // namespace
