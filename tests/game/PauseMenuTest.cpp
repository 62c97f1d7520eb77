// The pause menu of a run: the back key, the pause key and losing the window hold the song and
// the board together; resume counts in and the song is in step at the next press (measured with
// the song player's own position); restart and the way back to the song list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/TessaroNativeAudio.hpp"
#include "game/PauseOverlay.hpp"
#include "gameplay/BoardLabel.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

// Plays runs in the game scene with a test player, interrupts them and checks that song and board
// stop together and are in step again afterwards. Each run comes from PlayingRun, which attaches
// the meter before the player is added, so the first press is already measured. A test notes the
// size of the meter's error list before a resume or a new run and hands it to ExpectInStep, which
// judges only the errors added since. The limit holds for early and late presses alike: -31 ms
// fails, 30 ms passes.
constexpr double kInStepMs = 30.0;

class PauseMenuTest : public GameSceneTest {
 protected:
  // The count belongs to the current run and is 0 again after a restart, so a target such as
  // presses + 6 works only within one run.
  int Presses() const { return TessaroGameplayData::Instance().inGamePointPress; }
  // A run with the test player, some tiles into it.
  bool PlayingRun() {
    if (StartRun() == nullptr) return false;
    meter.Attach(*scene->Board().board);
    AddPlayer();
    return RunUntil([this] { return Presses() >= 6; }, 30.0);
  }
  float SongSeconds() { return TessaroNativeAudio::Instance().GetCurrentTimeInClip(); }
  // The board scrolls by moving its note camera up, so the camera's height tells whether the board
  // moves.
  float BoardHeight() { return scene->Board().board->noteCamera->gameObject().localPosition.y; }
  // The key stays down over one frame and is up for the next, so each call moves the game on by
  // two frames.
  void Press(int scancode) {
    host::Input::InjectKey(static_cast<host::Key>(scancode), true);
    Frames(1);
    host::Input::InjectKey(static_cast<host::Key>(scancode), false);
    Frames(1);
  }
  // Every press measured from `from` on is in step with its tile.
  void ExpectInStep(std::size_t from, const char* when) {
    const auto& errors = meter.errors();
    // This also guards errors[from] in the printout below. A failure here leaves only this helper;
    // the calling test goes on.
    ASSERT_GT(errors.size(), from) << when << ": no press measured";
    double worst = 0.0;
    for (std::size_t i = from; i < errors.size(); ++i) {
      EXPECT_LE(std::fabs(errors[i]), kInStepMs)
          << when << ": press " << i << " is " << errors[i] << " ms of song off its tile";
      worst = std::max(worst, std::fabs(errors[i]));
    }
    std::printf("%s: %zu presses, first %.2f ms, worst %.2f ms of song off their tiles\n", when,
                errors.size() - from, errors[from], worst);
  }
  BoardSyncMeter meter;
};

TEST_F(PauseMenuTest, PauseHoldsSongAndBoardAndResumeCountsInAndStaysInStep) {
  ASSERT_TRUE(PlayingRun());
  ChordiaGamePlay& stream = *scene->Board().stream;
  ASSERT_EQ(stream.currentState, GameState::Playing);
  ASSERT_TRUE(TessaroNativeAudio::Instance().IsPlay());

  Press(static_cast<int>(host::Key::Escape));  // the back key
  ASSERT_TRUE(scene->IsPaused());
  EXPECT_TRUE(scene->pauseOverlay->shown());
  EXPECT_EQ(stream.currentState, GameState::Paused);
  EXPECT_FALSE(TessaroNativeAudio::Instance().IsPlay()) << "the song pauses with the board";
  // Song, height and press count are read after the pause has taken hold, so the checks below
  // compare two moments of the same pause.
  const float song = SongSeconds();
  const float board = BoardHeight();
  const int presses = Presses();
  Frames(3 * 60);
  EXPECT_NEAR(SongSeconds(), song, 0.001f) << "the song stays where it was";
  EXPECT_FLOAT_EQ(BoardHeight(), board) << "the board does not move";
  EXPECT_EQ(Presses(), presses);
  EXPECT_EQ(opened.resultUI, 0) << "no tile is lost while paused";

  // Marks where the errors after the resume begin; the presses before the pause stay in the list
  // but are not judged again.
  const std::size_t measured = meter.errors().size();
  scene->pauseOverlay->resumeButton->Click();
  EXPECT_FALSE(scene->pauseOverlay->shown());
  // One second into the count-in the menu is already gone while the stream is still Paused. The
  // wait below allows three seconds more, enough for the two that remain.
  Frames(60);
  EXPECT_EQ(stream.currentState, GameState::Paused) << "three seconds of count-in first";
  EXPECT_TRUE(stream.countInLabel->gameObject().activeSelf());
  ASSERT_TRUE(RunUntil([&] { return stream.currentState == GameState::Playing; }, 3.0));
  ASSERT_TRUE(RunUntil([&] { return Presses() >= presses + 6; }, 30.0));
  ExpectInStep(measured, "after the resume");
  EXPECT_EQ(opened.resultUI, 0);
}

TEST_F(PauseMenuTest, ThePauseKeysAndLosingTheWindowPauseUntilThePlayerResumes) {
  enum class Way { PKey, PauseKey, Focus, Minimised };
  for (const Way way : {Way::PKey, Way::PauseKey, Way::Focus, Way::Minimised}) {
    SCOPED_TRACE(static_cast<int>(way));
    // The framework has already set the fixture up, so it is taken down first and each way of
    // pausing gets a fresh scene. The last one is left for the framework to take down.
    TearDown();
    SetUp();
    ASSERT_TRUE(PlayingRun());
    ChordiaGamePlay& stream = *scene->Board().stream;
    if (way == Way::PKey) Press(MainGameSceneController::kPauseScancode);
    if (way == Way::PauseKey) Press(MainGameSceneController::kPauseKeyScancode);
    if (way == Way::Focus) engine().SetApplicationFocused(false);
    if (way == Way::Minimised) engine().SetApplicationPaused(true);
    // The focus and minimise calls run no frame themselves, unlike Press, so the scene gets one
    // here before it is checked.
    Frames(1);
    ASSERT_TRUE(scene->IsPaused());
    EXPECT_EQ(stream.currentState, GameState::Paused);
    // The window comes back: the run stays paused, with the menu, until the player resumes.
    if (way == Way::Focus) engine().SetApplicationFocused(true);
    if (way == Way::Minimised) engine().SetApplicationPaused(false);
    // Five seconds are longer than the count-in, so a resume started by the returning window would
    // have reached Playing by now.
    Frames(5 * 60);
    EXPECT_TRUE(scene->IsPaused());
    EXPECT_EQ(stream.currentState, GameState::Paused);
    EXPECT_FALSE(TessaroNativeAudio::Instance().IsPlay());
    // The same key (or the back key) resumes.
    const std::size_t measured = meter.errors().size();
    const int presses = Presses();
    if (way == Way::PKey) {
      Press(MainGameSceneController::kPauseScancode);
    } else {
      Press(static_cast<int>(host::Key::Escape));
    }
    // This is about the scene's pause, not the board's state: the first test finds the stream
    // still Paused a second after its resume.
    EXPECT_FALSE(scene->IsPaused());
    ASSERT_TRUE(RunUntil([&] { return Presses() >= presses + 4; }, 30.0));
    ExpectInStep(measured, "after the resume");
  }
}

TEST_F(PauseMenuTest, RestartStartsANewRunForALifeAndTheMenuButtonLeavesForTheSongList) {
  ASSERT_TRUE(PlayingRun());
  // The run under way leaves 14 lives; the restart takes one more, giving 13, and leaving through
  // the menu button takes none.
  ASSERT_EQ(record().life, 14);
  Press(static_cast<int>(host::Key::Escape));
  ASSERT_TRUE(scene->IsPaused());
  scene->pauseOverlay->restartButton->Click();
  Frames(2);
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_EQ(record().life, 13) << "a new run";
  EXPECT_EQ(Presses(), 0);
  EXPECT_EQ(TessaroNativeAudio::Instance().GetCurrentVolume(), 0.0f)
      << "the song is silent until the start tile";
  // The meter is not attached again, so its list goes on across the restart and this index
  // separates the two runs.
  const std::size_t measured = meter.errors().size();
  AddPlayer();
  ASSERT_TRUE(RunUntil([this] { return Presses() >= 6; }, 30.0));
  EXPECT_EQ(scene->Board().stream->currentState, GameState::Playing);
  ExpectInStep(measured, "the new run");

  // Paused again, the song pauses again.
  Press(static_cast<int>(host::Key::Escape));
  ASSERT_TRUE(scene->IsPaused());
  EXPECT_FALSE(TessaroNativeAudio::Instance().IsPlay());
  scene->pauseOverlay->menuButton->Click();
  // The song list does not have to open in the frame of the click; up to two seconds are allowed,
  // then two frames before song and board are checked.
  ASSERT_TRUE(RunUntil([this] { return opened.songList == 1; }, 2.0));
  Frames(2);
  EXPECT_EQ(TessaroNativeAudio::Instance().GetCurrentVolume(), 0.0f) << "the song is let go";
  EXPECT_FALSE(scene->Board().root->activeSelf()) << "the board goes with the screen";
  EXPECT_EQ(record().life, 13);
  EXPECT_EQ(opened.resultUI, 0);
}

}  // namespace
}  // namespace game_test
