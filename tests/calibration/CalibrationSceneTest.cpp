// The calibration screen with the real song player: taps along its metronome on the player's own
// clock give the offset, saving keeps it per sound output, and a board built afterwards rates
// and draws by it.
#include <gtest/gtest.h>

#include <random>

#include "audio/NativeAudioPlayer.hpp"
#include "calibration/CalibrationScene.hpp"
#include "calibration/OffsetSlider.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/PlayOffset.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

class CalibrationSceneTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    NativeAudioPlayer::SetLibraryOverride(LOWLATENCYPLAYER_PATH);
    ASSERT_TRUE(NativeAudioPlayer::Instance()->UseSteppedOutputDrivenBy(engine()));
    PlayOffset::ForgetDevice();
    RegisterCalibrationScenes();
    ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(CalibrationScene::kName));
    scene =
        dynamic_cast<CalibrationScene*>(host::SceneStack::Instance().Find(CalibrationScene::kName));
    ASSERT_NE(scene, nullptr);
    Frames(1);
  }
  void TearDown() override {
    NativeAudioPlayer::SetLibraryOverride("");
    host::Screen::Reset();
    HostTest::TearDown();
  }

  // Plays the metronome through, pressing Space `lateMs` (with seeded jitter) after each click
  // by the song player's own position, each key stamped with its moment on the game clock.
  void TapAlong(float lateMs, float jitterMs, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0.0, jitterMs);
    scene->Begin();
    ASSERT_EQ(scene->phase(), CalibrationScene::Phase::Playing) << scene->lastError();
    const MetronomeShape shape;
    int click = 0;
    double due = shape.ClickTime(0) + (lateMs + jitter(random)) / 1000.0;
    bool released = true;
    for (int frame = 0; frame < 3000 && scene->phase() == CalibrationScene::Phase::Playing;
         ++frame) {
      Frames(1);
      if (!released) {
        host::Input::InjectKey(host::Key::Space, false);
        released = true;
      }
      const double song = NativeAudioPlayer::Instance()->GetCurrentPlayedPositionMs() / 1000.0;
      const double step = clock().virtualStep();
      if (click < shape.Clicks() && due > song && due <= song + step) {
        // The song moves one frame's time with the clock: the press falls this far into it.
        host::Input::InjectKey(host::Key::Space, true,
                               clock().realtimeSinceStartup() + (due - song));
        released = false;
        ++click;
        due = shape.ClickTime(click) + (lateMs + jitter(random)) / 1000.0;
      }
    }
  }

  CalibrationScene* scene = nullptr;
};

// The song player here plays on its stepped output, as with no sound device: the screen says
// nothing is heard rather than naming the driver's default device.
TEST_F(CalibrationSceneTest, WithoutASoundDeviceTheScreenSaysSo) {
  EXPECT_FALSE(NativeAudioPlayer::Instance()->HeardOnADevice());
  EXPECT_EQ(scene->deviceLabel->text(), "Sound output: none found, playing silently");
}

TEST_F(CalibrationSceneTest, TapsAlongTheSongPlayersClicksFindTheirOffset) {
  struct Case {
    float lateMs;
    float jitterMs;
  };
  for (const Case c : {Case{45.0f, 6.0f}, Case{-30.0f, 4.0f}}) {
    TapAlong(c.lateMs, c.jitterMs, 7);
    ASSERT_EQ(scene->phase(), CalibrationScene::Phase::Finished);
    ASSERT_TRUE(scene->lastError().empty()) << scene->lastError();
    EXPECT_EQ(scene->lastFinding().taps, 16);
    // A frame of the song is 1/60 s; the key's own time keeps the taps within a millisecond
    // of where they were meant.
    EXPECT_NEAR(scene->lastFinding().offsetMs, c.lateMs, 0.5f * c.jitterMs + 1.0f);
    EXPECT_NEAR(scene->shownOffset(), c.lateMs, 0.5f * c.jitterMs + 1.5f);
  }
}

TEST_F(CalibrationSceneTest, SavedOffsetIsKeptForTheOutputAndUsedByTheNextBoard) {
  TapAlong(60.0f, 3.0f, 3);
  ASSERT_EQ(scene->phase(), CalibrationScene::Phase::Finished) << scene->lastError();
  scene->SaveOffset();
  const std::string device = PlayOffset::OutputDevice();
  EXPECT_FALSE(device.empty());
  EXPECT_TRUE(host::Settings::HasKey(PlayOffset::OffsetKey(device)));
  EXPECT_EQ(PlayOffset::Milliseconds(), scene->shownOffset());
  EXPECT_GE(PlayOffset::SpreadMilliseconds(), 0.0f);
  // The tile generator's own latency key is not touched.
  EXPECT_FALSE(host::Settings::HasKey("AUDIO_LATENCY"));
  // Another output keeps its own offset.
  EXPECT_FALSE(host::Settings::HasKey(PlayOffset::OffsetKey("other:headphones")));

  GameBoard board = GameBoard::Build(nullptr);
  board.StartRun();
  EXPECT_FLOAT_EQ(board.board->pressOffset, scene->shownOffset() / 1000.0f);
}

TEST_F(CalibrationSceneTest, TheSliderSetsTheOffsetByHandWithinTwoHundredMilliseconds) {
  scene->slider->Set(350.0f);
  EXPECT_EQ(scene->shownOffset(), 200.0f);
  scene->slider->Set(-73.4f);
  EXPECT_EQ(scene->shownOffset(), -73.0f);
  scene->SaveOffset();
  EXPECT_EQ(PlayOffset::Milliseconds(), -73.0f);
  EXPECT_LT(PlayOffset::SpreadMilliseconds(), 0.0f) << "set by hand: no spread";
  // A stored value beyond the limit (edited by hand) is read within it.
  host::Settings::SetFloat(PlayOffset::OffsetKey(PlayOffset::OutputDevice()), -900.0f);
  EXPECT_EQ(PlayOffset::Milliseconds(), -200.0f);
}

TEST_F(CalibrationSceneTest, TooFewTapsGiveAReasonAndKeepTheOldOffset) {
  PlayOffset::Store(12.0f, 3.0f);
  scene->Begin();
  for (int frame = 0; frame < 3000 && scene->phase() == CalibrationScene::Phase::Playing; ++frame)
    Frames(1);
  EXPECT_EQ(scene->phase(), CalibrationScene::Phase::Finished);
  EXPECT_NE(scene->lastError().find("Only 0 taps"), std::string::npos) << scene->lastError();
  EXPECT_EQ(PlayOffset::Milliseconds(), 12.0f);
}

}  // namespace
