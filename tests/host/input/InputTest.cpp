// Touch phases per finger from injected and SDL events, the mouse as finger 0, keys and text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using host::Input;
using host::TouchPhase;
using testing_support::HostTest;

// Events are injected or pushed into SDL's queue, and the next stepped frame turns them into the
// touches, keys and text that the checks read. Began, Ended and Canceled each last one frame, and
// a finger that ended is gone in the frame after. Input is installed after the base set-up because
// it needs the engine. A second fixture adds SDL's video subsystem and a fixed screen size, so
// that real events give positions known in advance.
class InputTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Input::Install(engine());
  }
  // Looks a finger up by its id, so the tests do not depend on the order of the list; null when it
  // is not there. The pointer leads into Input's own list, so look it up again after each frame.
  const host::Touch* Finger(int id) {
    for (const auto& t : Input::touches()) {
      if (t.fingerId == id) return &t;
    }
    return nullptr;
  }
};

TEST_F(InputTest, InjectedFingersGoThroughTheirPhases) {
  Input::InjectTouchBegin(3, {10, 20});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  Frames(1);
  // No event came for finger 3 in this frame, so Began gives way to Stationary.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  Input::InjectTouchMove(3, {15, 30});
  Input::InjectTouchBegin(4, {100, 100});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Finger(3)->phase, TouchPhase::Moved);
  // (15, 30) minus the last position (10, 20).
  EXPECT_EQ(Finger(3)->deltaPosition, (host::Vec2{5, 10}));
  EXPECT_EQ(Finger(4)->phase, TouchPhase::Began);

  Input::InjectTouchEnd(3, {15, 30});
  Input::InjectTouchCancel(4);
  Frames(1);
  // Touches that ended or were cancelled stay in the list for one more frame, so a reader can
  // learn how they finished.
  EXPECT_EQ(Finger(3)->phase, TouchPhase::Ended);
  EXPECT_EQ(Finger(4)->phase, TouchPhase::Canceled);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ATapWithinOneFrameStillShowsItsPress) {
  // Both events are waiting when the frame starts. The end is held back for one frame, otherwise
  // the press would never be seen.
  Input::InjectTouchBegin(0, {5, 5});
  Input::InjectTouchEnd(0, {6, 5});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MovesAndEndsOfUnknownFingersAreIgnored) {
  Input::InjectTouchMove(7, {1, 1});
  Input::InjectTouchEnd(8, {1, 1});
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysReportDownHeldAndUpOnce) {
  Input::InjectKey(host::Key::Escape, true);
  Frames(1);
  EXPECT_TRUE(Input::BackKeyPressed());
  EXPECT_TRUE(Input::GetKey(host::Key::Escape));
  Frames(1);
  // BackKeyPressed is true only in the frame of the press, while GetKey stays true for as long as
  // the key is held.
  EXPECT_FALSE(Input::BackKeyPressed());
  EXPECT_TRUE(Input::GetKey(host::Key::Escape));
  Input::InjectKey(host::Key::Escape, false);
  Input::InjectText("añ");
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp(host::Key::Escape));
  EXPECT_FALSE(Input::GetKey(host::Key::Escape));
  EXPECT_EQ(Input::typedText(), "añ");
  Frames(1);
  // Typed text belongs to one frame and is not gathered up for later.
  EXPECT_EQ(Input::typedText(), "");
}

// Real SDL events through the offscreen video driver (no display needed).
class SdlInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host::Screen::SetSize(540, 960);
    host::Screen::SetPixelDensity(2.0f);
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Size and density were set through static calls and would otherwise carry over into later
    // tests.
    host::Screen::Reset();
    InputTest::TearDown();
  }
  // SDL copies the event into its queue, so the parameter may die on return and callers can change
  // and reuse their own event.
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
};

TEST_F(SdlInputTest, MouseIsFingerZeroInPixels) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 50;
  Push(e);
  Frames(1);
  ASSERT_NE(Finger(0), nullptr);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);
  EXPECT_EQ(Finger(0)->position, (host::Vec2{200, 100}));  // density 2

  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 110;
  m.motion.y = 50;
  Push(m);
  Frames(1);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Moved);

  // Only the type changes; the button and the position are still those of the press.
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
  Frames(1);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, TouchFingersGetSmallIdsFromOneAndScreenPositions) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL's own finger ids can be large. They are mapped to small ids from 1 up, since 0 belongs to
  // the mouse.
  e.tfinger.fingerId = 9001;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  Push(e);
  e.tfinger.fingerId = 9002;
  Push(e);
  Frames(1);
  ASSERT_NE(Finger(1), nullptr);
  ASSERT_NE(Finger(2), nullptr);
  // SDL gives finger positions as fractions of the window: 0.5 * 540 = 270 and 0.25 * 960 = 240.
  // The pixel density is not applied to them, unlike the mouse.
  EXPECT_EQ(Finger(1)->position, (host::Vec2{270, 240}));

  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 9001;
  Push(e);
  // The first frame shows the finger as Ended and the second removes it; only then is id 1 free
  // again.
  Frames(2);
  EXPECT_EQ(Finger(1), nullptr);
  // The freed id is given to the next new finger.
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 9003;
  Push(e);
  Frames(1);
  ASSERT_NE(Finger(1), nullptr);
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Began);
}

TEST_F(SdlInputTest, EventsKeepTheirOwnTimeOnTheGameClock) {
  // Events stamped 40 and 12 ms before the pump (added as they are, stamps kept) and keys and
  // fingers injected with or without a time.
  const Uint32 now = SDL_GetTicks();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_J;
  key.key.timestamp = now - 40;
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.timestamp = now - 12;
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  pad.cbutton.timestamp = now - 25;
  ASSERT_EQ(SDL_PeepEvents(&key, 1, SDL_ADDEVENT, 0, 0), 1);
  ASSERT_EQ(SDL_PeepEvents(&mouse, 1, SDL_ADDEVENT, 0, 0), 1);
  ASSERT_EQ(SDL_PeepEvents(&pad, 1, SDL_ADDEVENT, 0, 0), 1);
  Input::InjectKey(host::Key::D, true, 0.25);
  Input::InjectKey(host::Key::F, true);
  Frames(1);
  const double pump = clock().realtimeSinceStartup();
  // SDL's ticks move on while the test runs (more under the sanitizers on a busy machine), so
  // against the pump the slack is wide; against each other the stamps keep their exact gaps.
  const double keyTime = Input::GetKeyDownTime(SDL_SCANCODE_J);
  const double padTime = Input::GetKeyDownTime(Input::kGamepadBase + SDL_CONTROLLER_BUTTON_A);
  EXPECT_NEAR(keyTime, pump - 0.040, 0.020);
  EXPECT_NEAR(padTime, pump - 0.025, 0.020);
  EXPECT_TRUE(Input::GetKeyDownByScancode(Input::kGamepadBase + SDL_CONTROLLER_BUTTON_A));
  ASSERT_NE(Finger(0), nullptr);
  EXPECT_NEAR(Finger(0)->time, pump - 0.012, 0.020);
  EXPECT_NEAR(padTime - keyTime, 0.015, 0.0015);
  EXPECT_NEAR(Finger(0)->time - keyTime, 0.028, 0.0015);
  EXPECT_DOUBLE_EQ(Input::GetKeyDownTime(static_cast<int>(host::Key::D)), 0.25);
  EXPECT_LT(Input::GetKeyDownTime(static_cast<int>(host::Key::F)), 0.0) << "no time given";
  Frames(1);
  EXPECT_LT(Input::GetKeyDownTime(SDL_SCANCODE_J), 0.0) << "only in the frame it went down";
}

TEST_F(SdlInputTest, QuitEventStopsTheLoop) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  Frames(1);
  EXPECT_TRUE(engine().QuitRequested());
}

}  // namespace

// Between frames the loop waits for a press; other events are left for the next frame.
TEST_F(SdlInputTest, WaitingBetweenFramesEndsAtAPressOrAtTheDeadline) {
  using clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    Uint32 type;  // 0: nothing queued
    bool press;
  };
  const Case cases[] = {
      {"a key down", SDL_KEYDOWN, true},
      {"a key up", SDL_KEYUP, true},
      {"a mouse button", SDL_MOUSEBUTTONDOWN, true},
      {"a finger", SDL_FINGERDOWN, true},
      {"a controller button", SDL_CONTROLLERBUTTONDOWN, true},
      {"closing the window", SDL_QUIT, true},
      {"the mouse moving", SDL_MOUSEMOTION, false},
      {"nothing", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (c.type != 0) {
      SDL_Event e{};
      e.type = c.type;
      Push(e);
    }
    // A press answers at once, long before this deadline; without one the wait lasts to it.
    const auto start = clock::now();
    const auto until = start + (c.press ? std::chrono::seconds(5) : std::chrono::milliseconds(30));
    EXPECT_EQ(Input::WaitForPress(until), c.press);
    const auto end = clock::now();
    if (c.press) {
      EXPECT_LT(end - start, std::chrono::seconds(1));
    } else {
      EXPECT_GE(end, until);
    }
    // The event is still there for the frame to read.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0,
              c.type != 0);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(InputTest, InstallingHasTheLoopWaitForPressesAndWithoutAWindowItSleeps) {
  // No window's events flow here: the wait is a sleep to the deadline.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
  EXPECT_FALSE(Input::WaitForPress(until));
  EXPECT_GE(std::chrono::steady_clock::now(), until);
}
