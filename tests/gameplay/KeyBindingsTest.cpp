// Rebinding the lanes and the pause: the conflict rule, what is stored, damaged stored sets,
// and a rebound key or a controller button playing its lane on the board.
#include <gtest/gtest.h>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::BoardTest;
using testing_support::HostTest;

// Keys and controller buttons share one range of int codes, buttons counted up from kGamepadBase,
// so a single code argument can name either device.
constexpr int kPadA = host::Input::kGamepadBase + 0;
constexpr int kPadX = host::Input::kGamepadBase + 2;
constexpr int kQ = 20;
constexpr int kSpace = 44;

class KeyBindingsTest : public HostTest {};

// Each refusal has to name the action that already holds the code, and a code that is neither a
// key nor a button is turned away with its own message. Binding an action to the key it already
// has is no conflict.
TEST_F(KeyBindingsTest, ACodeBoundToAnotherActionIsRefusedAndNothingChanges) {
  struct Case {
    BoundAction action;
    int code;
    bool taken;
    const char* refusal;  // part of the refusal, or null when bound
  };
  const Case cases[] = {
      {BoundAction::Lane1, 9, false, "F is already bound to lane 2"},  // F is lane 2's
      {BoundAction::Lane3, 41, false, "Escape is already bound to pause"},
      {BoundAction::Pause, 7, false, "D is already bound to lane 1"},
      {BoundAction::Lane2, kPadA, false, "already bound to lane 3"},  // A is lane 3's button
      {BoundAction::Lane1, 7, true, nullptr},                         // its own key again
      {BoundAction::Lane1, kQ, true, nullptr},
      {BoundAction::Lane4, kPadX, true, nullptr},
      {BoundAction::Lane2, 0, false, "no key or button"},
      {BoundAction::Lane2, host::Input::kGamepadBase + 31, false, "no key or button"},
      {BoundAction::Lane2, -5, false, "no key or button"},
  };
  for (const Case& c : cases) {
    // A fresh default set for every row, so a successful bind in one row can't cause or hide a
    // conflict in the next.
    KeyBindings b;
    const KeyBindings before = b;
    const std::string refused = b.Bind(c.action, c.code);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refused, "") << c.code;
      // Bind files the code by its kind: kQ for lane 1 lands in keys[0], kPadX for lane 4 in
      // buttons[3].
      const auto& codes = KeyBindings::IsButton(c.code) ? b.buttons : b.keys;
      EXPECT_EQ(codes[static_cast<std::size_t>(c.action)], c.code);
    } else {
      EXPECT_NE(refused.find(c.refusal), std::string::npos) << c.code << ": " << refused;
      EXPECT_EQ(b.keys, before.keys);
      EXPECT_EQ(b.buttons, before.buttons);
    }
  }
}

TEST_F(KeyBindingsTest, BindingsAreStoredAndAFreedKeyCanBeTakenAfterwards) {
  KeyBindings b = KeyBindings::Load();
  // The order matters: while lane 2 still holds 9, giving 9 to lane 1 would be refused.
  ASSERT_EQ(b.Bind(BoundAction::Lane2, kQ), "");  // F is free now
  ASSERT_EQ(b.Bind(BoundAction::Lane1, 9), "");   // and lane 1 takes it
  ASSERT_EQ(b.Bind(BoundAction::Pause, kPadX), "");
  b.Save();
  host::Settings::Unload();
  const KeyBindings read = KeyBindings::Load();
  // Lanes 1 to 4, then pause. Lanes 3 and 4 keep their defaults 13 and 14, and pause keeps key 41
  // although it was given a new button, since an action's key and button are bound separately.
  EXPECT_EQ(read.keys, (std::array<int, 5>{9, kQ, 13, 14, 41}));
  EXPECT_EQ(read.buttons[static_cast<std::size_t>(BoundAction::Pause)], kPadX);
  EXPECT_EQ(read.ActionOf(kQ), BoundAction::Lane2);
  // Lane 1 gave up 7 and nobody took it; Count is the answer for a code without an action.
  EXPECT_EQ(read.ActionOf(7), BoundAction::Count);
}

TEST_F(KeyBindingsTest, AStoredSetThatBindsOneKeyTwiceOrNoKeyFallsBackToTheDefaults) {
  struct Case {
    const char* key;
    int value;
  };
  // Each row spoils one stored value and leaves the rest at their defaults. 7 for lane 3 collides
  // with lane 1's default, and kPadA for lane 2 with lane 3's button. One bad value discards the
  // whole set, keys and buttons alike.
  for (const Case c : {Case{"KEYBIND_3", 7}, Case{"KEYBIND_PAUSE", 9000}, Case{"KEYBIND_1", 0},
                       Case{"PADBIND_2", kPadA}, Case{"PADBIND_4", 12}}) {
    host::Settings::DeleteAll();
    host::Settings::SetInt(c.key, c.value);
    // Cleared so that the message found below comes from this row's load.
    log.Clear();
    const KeyBindings read = KeyBindings::Load();
    EXPECT_EQ(read.keys, KeyBindings::kDefaultKeys) << c.key;
    EXPECT_EQ(read.buttons, KeyBindings::kDefaultButtons) << c.key;
    EXPECT_TRUE(log.Contains("not usable")) << c.key;
  }
}

TEST_F(KeyBindingsTest, ThePauseFollowsItsKeyAndButton) {
  host::Input::Install(engine());
  KeyBindings b;
  ASSERT_EQ(b.Bind(BoundAction::Pause, 19), "");  // P
  struct Case {
    int code;
    bool pauses;
  };
  // Rebinding the key retires 41 but leaves the default pause button, kGamepadBase + 6, working. 7
  // is a lane's key and must not pause.
  for (const Case c : {Case{19, true}, Case{41, false}, Case{host::Input::kGamepadBase + 6, true},
                       Case{7, false}}) {
    host::Input::InjectCode(c.code, true);
    Frames(1);
    EXPECT_EQ(b.PausePressed(), c.pauses) << c.code;
    host::Input::InjectCode(c.code, false);
    Frames(1);
    EXPECT_FALSE(b.PausePressed());
  }
}

TEST_F(KeyBindingsTest, NamesAPlayerReads) {
  EXPECT_EQ(KeyBindings::CodeName(7), "D");
  EXPECT_EQ(KeyBindings::CodeName(41), "Escape");
  EXPECT_EQ(KeyBindings::CodeName(kPadA), "Pad A");
  EXPECT_EQ(KeyBindings::CodeName(host::Input::kGamepadBase + 13), "Pad left");
  EXPECT_EQ(KeyBindings::ActionName(BoundAction::Pause), "pause");
}

class ReboundLanesTest : public BoardTest {};

TEST_F(ReboundLanesTest, AReboundKeyAndAControllerButtonPlayTheirLanesTheOldKeyNoLonger) {
  KeyBindings b;
  ASSERT_EQ(b.Bind(BoundAction::Lane1, kSpace), "");
  ASSERT_EQ(b.Bind(BoundAction::Lane2, kQ), "");
  b.Save();
  // The lanes read the bindings when a run starts.
  StartRun(testing_support::MakeLevel(12));
  // Return starts the run because Space now belongs to lane 1.
  host::Input::InjectKey(host::Key::Return, true);
  host::Input::InjectKey(host::Key::Return, false);
  ASSERT_TRUE(RunUntil([&] { return board.stream->currentState == GameState::Playing; }, 20));
  int pressed = 0;
  int oldKeyTries = 0;
  for (int frame = 0; frame < 4000 && pressed < 6 && gameOvers == 0; ++frame) {
    Frames(1);
    NoteSimple* tile = board.board->GetLastNoteCanTouch();
    if (tile == nullptr) continue;
    // Height of the tile's centre over the perfect line; the press waits until 10 units or less
    // remain.
    const float above = tile->Y() + tile->centerNotePos - board.board->GetPerfectLocation().y;
    if (above > 10.0f) continue;
    const int lane = tile->indexColumn;
    // The old keys of lanes 1 and 2 no longer press: the tile stays.
    if ((lane == 0 || lane == 1) && oldKeyTries < 2) {
      // At most two tries, as each costs a frame in which the tile moves on unpressed.
      ++oldKeyTries;
      const int old = lane == 0 ? 7 : 9;
      host::Input::InjectCode(old, true);
      host::Input::InjectCode(old, false);
      Frames(1);
      // The same tile still being next shows that the old key's tap did not land.
      EXPECT_EQ(board.board->GetLastNoteCanTouch(), tile) << "old key of lane " << lane;
    }
    // Lanes 1 and 2 by their new keys, lanes 3 and 4 by the controller's default buttons.
    const int code = lane == 0   ? kSpace
                     : lane == 1 ? kQ
                                 : KeyBindings::kDefaultButtons[static_cast<std::size_t>(lane)];
    host::Input::InjectCode(code, true);
    host::Input::InjectCode(code, false);
    Frames(1);
    EXPECT_NE(board.board->GetLastNoteCanTouch(), tile) << "lane " << lane;
    ++pressed;
  }
  EXPECT_EQ(pressed, 6);
  EXPECT_EQ(gameOvers, 0);
  // One rating for each of the six presses, so the old keys' taps added none.
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 6);
}

}  // namespace
