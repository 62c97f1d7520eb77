// The player's own pause key and controller button pause the game scene; the back key still
// pauses and resumes once, whatever the pause is bound to.
#include <gtest/gtest.h>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/input/Input.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

class BoundPauseTest : public GameSceneTest {
 protected:
  void Press(int code) {
    host::Input::InjectCode(code, true);
    Frames(1);
    host::Input::InjectCode(code, false);
    Frames(1);
  }
};

TEST_F(BoundPauseTest, TheBoundKeyAndButtonPauseAndResumeTheRun) {
  constexpr int kQ = 20;
  constexpr int kPadBack = host::Input::kGamepadBase + 4;
  KeyBindings b;
  ASSERT_EQ(b.Bind(BoundAction::Pause, kQ), "");
  ASSERT_EQ(b.Bind(BoundAction::Pause, kPadBack), "");
  b.Save();
  ASSERT_NE(StartRun(), nullptr);
  AddPlayer();
  ASSERT_TRUE(RunUntil([] { return TessaroGameplayData::Instance().inGamePointPress >= 4; }, 30));
  struct Step {
    int code;
    bool paused;
  };
  // Q pauses, Q resumes; the controller's Back pauses, the back key resumes exactly once.
  for (const Step s : {Step{kQ, true}, Step{kQ, false}, Step{kPadBack, true},
                       Step{static_cast<int>(host::Key::Escape), false}}) {
    Press(s.code);
    EXPECT_EQ(scene->IsPaused(), s.paused) << s.code;
  }
  // The back key pauses as before; with the default binding (Escape) it is not counted twice,
  // which the pause menu's own test shows by resuming with it.
  Press(static_cast<int>(host::Key::Escape));
  EXPECT_TRUE(scene->IsPaused());
}

}  // namespace
}  // namespace game_test
