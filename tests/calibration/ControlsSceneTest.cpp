// The keys and display screen: a key pressed while a binding listens is bound and stored, a key
// already in use is refused with its reason; the frame-rate, readout and band switches.
#include <gtest/gtest.h>

#include "calibration/CalibrationScene.hpp"
#include "calibration/ControlsScene.hpp"
#include "calibration/FpsReadout.hpp"
#include "calibration/FrameRateCap.hpp"
#include "gameplay/BandChoice.hpp"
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

// Works the keys and display screen as a player would, with injected key codes and button clicks,
// and checks what ends up stored as well as what the screen shows. A binding goes through
// Listen(), which makes the screen wait, and then Press(), whose code is accepted, refused or
// ignored. Accepting a code ends the wait, while the other two outcomes leave it open.
class ControlsSceneTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    // Registration comes first because the scene is then opened by its name.
    RegisterCalibrationScenes();
    ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(ControlsScene::kName));
    scene = dynamic_cast<ControlsScene*>(host::SceneStack::Instance().Find(ControlsScene::kName));
    ASSERT_NE(scene, nullptr);
    Frames(1);
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  void Press(int code) {
    host::Input::InjectCode(code, true);
    // Press and release are both injected before the frame runs, so the screen has to notice a key
    // that is already up again.
    host::Input::InjectCode(code, false);
    Frames(1);
  }
  ControlsScene* scene = nullptr;
};

TEST_F(ControlsSceneTest, APressedKeyIsBoundAndStoredAKeyInUseIsRefused) {
  scene->Listen(BoundAction::Lane3, false);
  Press(13);  // J: lane 3's own key, taken again
  EXPECT_FALSE(scene->listening());
  scene->Listen(BoundAction::Lane3, false);
  Press(7);  // D belongs to lane 1
  EXPECT_TRUE(scene->listening()) << "a refused key leaves the binding waiting";
  EXPECT_NE(scene->message().find("D is already bound to Lane 1"), std::string::npos)
      << scene->message();
  EXPECT_EQ(scene->messageLabel->text(), scene->message());
  // Lanes are stored from index 0, so lane 3 is keys[2]. The refused D has not replaced its 13.
  EXPECT_EQ(KeyBindings::Load().keys[2], 13);
  Press(51);  // ;
  EXPECT_FALSE(scene->listening());
  EXPECT_EQ(KeyBindings::Load().keys[2], 51);
  EXPECT_EQ(scene->keyLabels[2]->text(), KeyBindings::CodeName(51));

  // A controller button for the pause; keys are ignored while a button is awaited.
  scene->Listen(BoundAction::Pause, true);
  Press(20);
  EXPECT_TRUE(scene->listening());
  Press(host::Input::kGamepadBase + 4);  // Back
  EXPECT_FALSE(scene->listening());
  // The pause action comes after the four lanes, at index 4.
  EXPECT_EQ(KeyBindings::Load().buttons[4], host::Input::kGamepadBase + 4);
  EXPECT_EQ(scene->buttonLabels[4]->text(), "Pad Back");
}

TEST_F(ControlsSceneTest, SwitchesStoreTheFrameRateTheReadoutAndTheBandChoice) {
  EXPECT_EQ(FrameRateCap::Stored(), 60);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    scene->frameRateButton->Click();
    seen.push_back(FrameRateCap::Stored());
    // A stored 0 means uncapped, which is the one setting where the engine's target differs from
    // the stored number.
    EXPECT_EQ(engine().targetFrameRate(), FrameRateCap::Stored() == 0 ? 60 : FrameRateCap::Stored())
        << "no window here: uncapped keeps 60";
  }
  // Four clicks go once round the choices, from the initial 60 through 120, 144 and uncapped back
  // to 60.
  EXPECT_EQ(seen, (std::vector<int>{120, 144, 0, 60}));
  EXPECT_FALSE(FpsReadout::Shown());
  scene->fpsButton->Click();
  EXPECT_TRUE(FpsReadout::Shown());
  // The readout is looked for under the scene stack's UI root, not in this scene.
  EXPECT_NE(host::SceneStack::Instance().uiRoot()->GetComponentInChildren<FpsReadout>(), nullptr);
  scene->bandButton->Click();
  EXPECT_TRUE(BandChoice::Enabled());
}

}  // namespace
