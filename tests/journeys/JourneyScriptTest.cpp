// The journey script reader, and the game playing a journey: steps done in order, a failed
// step ending the game with its line and exit code 3.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/JourneyScript.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

// Checks journey scripts at two levels: as text handed straight to the parser, and as a file
// played by the game's executable in a child process. The parse test walks a table of scripts and
// compares each error word for word. The run tests share a fixture whose Play writes the script
// into a temporary folder, starts the game headless and waits for it to end. They then judge the
// run by its exit code, its log text and, in one case, the screenshot it left.
struct ParseCase {
  const char* text;
  const char* error;  // empty: accepted
};

TEST(JourneyScriptParse, AcceptsTheVerbsAndNamesTheBadLine) {
  const ParseCase cases[] = {
      {"wait-scene HomeUI\nclick Play\nkey Enter\n", ""},
      {"# a comment\n\n  wait 1.5   # trailing\nquit\n", ""},
      {"wait-scene SongList within 30\nclick Buy within 2\n", ""},
      {"type Hello world\nscreenshot /tmp/x.png\nexpect-scene ResultUI\nopen LivesPopup\n", ""},
      {"wait-scene HomeUI\nfly away\n", "line 2: unknown step \"fly\""},
      {"key Q\n", "line 1: no key named \"Q\""},
      {"wait -1\n", "line 1: wait needs seconds (0 to 3600)"},
      {"wait soon\n", "line 1: wait needs seconds (0 to 3600)"},
      {"click\n", "line 1: click needs a name"},
      {"wait-scene HomeUI within ever\n", "line 1: a bad time limit"},
      {"screenshot\n", "line 1: screenshot needs an argument"},
      {"# nothing but comments\n", "the script has no step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto steps = JourneyScript::Parse(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(steps.IsOk()) << steps.Error();
    } else {
      // ASSERT leaves the whole test here, so a bad script that is accepted also skips the
      // remaining cases and the value checks below.
      ASSERT_FALSE(steps.IsOk());
      EXPECT_EQ(steps.Error(), c.error);
    }
  }
  // The trailing "within 2.5" is split off the argument, which keeps its inner space. The one
  // seconds field holds the time limit of a click and the length of a wait.
  const auto steps = JourneyScript::Parse("click Buy song within 2.5\nwait 0.25\n");
  ASSERT_TRUE(steps.IsOk());
  EXPECT_EQ(steps->at(0).argument, "Buy song");
  EXPECT_FLOAT_EQ(steps->at(0).seconds, 2.5f);
  EXPECT_FLOAT_EQ(steps->at(1).seconds, 0.25f);
}

class JourneyRun : public ::testing::Test {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-journey"); }
  void TearDown() override {
    std::error_code ec;
    // With the error code overload, a folder that can't be removed doesn't throw out of the
    // teardown.
    fs::remove_all(tmp, ec);
  }
  // Returns the fixture's single child, so check one run before calling Play again. Runs within a
  // test also share the data folder, and a later one starts with what the earlier one stored
  // there.
  ChildProcess& Play(const std::string& script, std::vector<std::string> extra = {}) {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the game starts; a second Play overwrites it.
    std::ofstream(tmp / "journey.txt") << script;
    std::vector<std::string> args = {TILES_EXE,    "--headless",
                                     "--script",   (tmp / "journey.txt").string(),
                                     "--data-dir", (tmp / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ(child.Start(args, {{"TILES_LOG", "info"}}), "");
    EXPECT_TRUE(child.Wait(120s)) << child.err();
    return child;
  }
  fs::path tmp;
  ChildProcess child;
};

// The widget demonstration: a tap counted, a pop-up opened by a click and closed by Escape.
TEST_F(JourneyRun, StepsRunInOrderThroughTheRealInterface) {
  const auto shot = tmp / "popup.png";
  Play(
      "wait-scene Demo within 5\nclick Tap me\nwait 0.2\nclick Message box\n"
      "wait-scene MessageBoxPopup within 3\nscreenshot " +
          shot.string() + "\nkey Escape\nwait 0.5\nexpect-scene Demo\n",
      {"--scene", "Demo"});
  EXPECT_EQ(child.exitCode(), 0) << child.err();
  // The script's nine lines are one step each, the waits and the final expect-scene included.
  EXPECT_NE(child.err().find("Journey finished after 9 steps"), std::string::npos) << child.err();
  EXPECT_TRUE(fs::is_regular_file(shot));
}

TEST_F(JourneyRun, AFailedStepEndsTheGameWithItsLine) {
  Play("wait-scene Demo within 5\nclick No such button within 0.5\nquit\n", {"--scene", "Demo"});
  EXPECT_EQ(child.exitCode(), 3);
  EXPECT_NE(child.err().find("journey step at line 2 failed: no button \"No such button\""),
            std::string::npos)
      << child.err();

  // The game stopping on its own (here after 900 frames, 15 s) before the last step is a failure
  // too.
  Play("wait-scene Demo within 14\nwait 60\nquit\n", {"--scene", "Demo", "--frames", "900"});
  EXPECT_EQ(child.exitCode(), 3);
  EXPECT_NE(child.err().find("journey step at line 2 failed: the game ended before it was done"),
            std::string::npos)
      << child.err();

  Play("wait-scene NoSuchScene within 1\n", {"--scene", "Demo"});
  EXPECT_EQ(child.exitCode(), 3);
  EXPECT_NE(child.err().find("journey step at line 1 failed: NoSuchScene did not open"),
            std::string::npos)
      << child.err();
}

}  // namespace
