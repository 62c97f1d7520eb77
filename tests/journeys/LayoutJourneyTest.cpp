// Every screen a player reaches, in each of the window sizes players use (a phone-shaped
// portrait, laptops, a desktop and a very short wide window), laid out without a fault: no text
// too small to read, cut, on top of another or under a bar or the banner, and the row the
// keyboard chose in sight; in English, and in Japanese at two sizes. The game runs from process
// start and is driven as a player drives it (buttons found by their text's key, so the journey
// serves both languages); each check reads the real widgets' rectangles (check-layout).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

// The menus and their pop-ups, then the song list walked to the end of its longest tab by keys,
// then a song started from the list by keys and a lost run to its result screen.
constexpr const char* kJourney =
    "wait-scene OnBoarding within 60\nopen HomeUI\nwait-scene IntroQuest within 5\n"
    "wait 0.5\ncheck-layout\nkey Escape\nwait 1\nexpect-scene HomeUI\ncheck-layout\n"
    "open SettingUI\nwait-scene SettingUI within 5\nwait 1\ncheck-layout\n"
    "click menu_language\nwait-scene ChooseLanguagePopUp within 5\nwait 1\ncheck-layout\n"
    "key Escape\nwait 1\n"
    "click menu_feedback\nwait-scene FeedbackPopup within 5\nwait 1\ncheck-layout\nkey "
    "Escape\nwait 1\n"
    "click menu_timing\nwait-scene CalibrationUI within 5\nwait 1\ncheck-layout\n"
    "open ControlsUI\nwait-scene ControlsUI within 5\nwait 1\ncheck-layout\n"
    "open HomeUI\nwait-scene HomeUI within 5\nwait 1\n"
    "open LivesPopup\nwait-scene LivesPopup within 5\nwait 1\ncheck-layout\nkey Escape\nwait 1\n"
    "open DailyAchivement\nwait-scene DailyAchivement within 5\nwait 1\ncheck-layout\n"
    "key Escape\nwait 1\n"
    "open ProfilePopup\nwait-scene ProfilePopup within 5\nwait 1\ncheck-layout\nkey Escape\n"
    "wait 1\n"
    "open BadMessagePopup\nwait-scene BadMessagePopup within 5\nwait 1\ncheck-layout\n"
    "key Escape\nwait 1\n"
    "open ChallengeListUI\nwait-scene ChallengeListUI within 5\nwait 1\ncheck-layout\n"
    "open DailyLeaderBoard\nwait-scene DailyLeaderBoard within 5\nwait 1\ncheck-layout\n"
    "key Escape\nwait 1\n"
    "open SongList\nwait-scene SongList within 5\nwait 1\ncheck-layout\n"
    "key Right\nkey Right\nwait 0.5\n"
    "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 1\n"
    "check-layout\n"
    "key Left\nkey Left\nwait 0.5\nkey Down\nwait 0.5\ncheck-layout\nkey Enter\n"
    "wait-scene MainGame within 30\nwait 1\ncheck-layout\nkey Space\nwait 1\nkey Escape\n"
    "wait 0.5\ncheck-layout\nkey Escape\nwait 0.5\n"
    "wait-scene ContinuePopup within 40\nwait 0.5\ncheck-layout\nkey Escape\n"
    "wait-scene ResultUI within 10\nwait 4\ncheck-layout\nclick X\nwait 1\ncheck-layout\n"
    "click res_share\nwait-scene ShareFacebookPopUp within 5\nwait 1\ncheck-layout\nquit\n";

struct Window {
  const char* size;
  const char* locale;
};
void PrintTo(const Window& window, std::ostream* out) {
  *out << window.size << " " << window.locale;
}

class LayoutJourney : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-layout-journey"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  fs::path tmp;
};

TEST_P(LayoutJourney, EveryScreenIsLaidOutWithoutAFault) {
  const fs::path script = tmp / "journey.txt";
  std::ofstream(script) << kJourney;
  ChildProcess child;
  ASSERT_EQ(child.Start({TILES_EXE, "--headless", "--window", GetParam().size, "--data-dir",
                         (tmp / "data").string(), "--script", script.string()},
                        {{"TILES_LOG", "info"},
                         {"LC_ALL", std::string(GetParam().locale)},
                         {"LC_MESSAGES", std::nullopt},
                         {"LANG", std::nullopt}}),
            "");
  ASSERT_TRUE(child.Wait(240s)) << child.err();
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  const std::string log = child.err();
  EXPECT_NE(log.find("Journey finished"), std::string::npos) << log;
  EXPECT_EQ(log.find("failed: layout of"), std::string::npos) << log;
  // Each check-layout step logs its scene: every one of them ran.
  std::size_t checks = 0;
  for (auto at = log.find("Checked the layout of"); at != std::string::npos;
       at = log.find("Checked the layout of", at + 1))
    ++checks;
  std::size_t steps = 0;
  const std::string journey = kJourney;
  for (auto at = journey.find("check-layout\n"); at != std::string::npos;
       at = journey.find("check-layout\n", at + 1))
    ++steps;
  EXPECT_EQ(checks, steps) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutJourney,
    ::testing::Values(Window{"540x960", "en_US.UTF-8"}, Window{"1280x800", "en_US.UTF-8"},
                      Window{"1920x1080", "en_US.UTF-8"}, Window{"1366x768", "en_US.UTF-8"},
                      Window{"1280x400", "en_US.UTF-8"},
                      // Japanese: other widths, the CJK font.
                      Window{"540x960", "ja_JP.UTF-8"}, Window{"1280x400", "ja_JP.UTF-8"}),
    [](const ::testing::TestParamInfo<Window>& window) {
      std::string name = window.param.size;
      name[name.find('x')] = '_';
      return std::string(window.param.locale).substr(0, 2) + "_" + name;
    });

}  // namespace
