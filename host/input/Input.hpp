// Touches (SDL touch events, the mouse as finger 0, injected by tests), keys and typed text,
// gathered once at the start of every frame.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Math.hpp"
#include "host/core/Singleton.hpp"

union SDL_Event;

namespace host {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger this frame. Positions are screen pixels from the top-left (see Screen).
struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{};
  Vec2 deltaPosition{};
  // Real seconds of the game clock (realtimeSinceStartup) of the event that made this phase;
  // negative when not known (injected without a time), so it counts as the frame's start.
  double time = -1.0;
};

// Keys by SDL scancode number (layout-independent places: the lane keys sit where D F J K are
// on any keyboard). The few the game names:
enum class Key : int {
  A = 4,
  D = 7,
  F = 9,
  J = 13,
  K = 14,
  Return = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  Space = 44,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  F12 = 69,
  LeftCtrl = 224,
  RightCtrl = 228,
};

class Input : public Singleton<Input> {
 public:
  // Key codes below kGamepadBase are SDL scancodes; from there on, game controller buttons
  // (SDL_GameControllerButton numbers), so a lane binding is one number whatever the device.
  static constexpr int kGamepadBase = 512;
  static constexpr int kGamepadButtons = 32;

  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Reads input at the start of every frame of this engine (and pumps window events), and has
  // the engine wait for presses between frames.
  static void Install(Engine& engine);
  // Waits until `until`, or until a key, button or finger is pressed or released (true: it is
  // queued, for a frame to read). Sleeps when no window's events flow.
  static bool WaitForPress(std::chrono::steady_clock::time_point until);

  // This frame's touches, in finger order of arrival.
  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();

  static bool GetKey(Key key);      // held
  static bool GetKeyDown(Key key);  // went down this frame
  static bool GetKeyUp(Key key);    // went up this frame
  static bool GetKeyByScancode(int scancode);
  static bool GetKeyDownByScancode(int scancode);
  static bool GetKeyUpByScancode(int scancode);
  // When the key (or button code) last went down this frame, on the game clock's real seconds;
  // negative when it did not, or when it was injected without a time.
  static double GetKeyDownTime(int code);
  // The device back key (Escape) went down this frame.
  static bool BackKeyPressed() { return GetKeyDown(Key::Escape); }
  // Text typed this frame (UTF-8), for text fields.
  static std::string_view typedText();
  // Turns the platform's text entry (on-screen keyboard, input method) on or off.
  static void SetTextInputActive(bool active);

  // Layers over the screens (a full-screen ad, a pop-up) cover them while shown: the game's
  // board takes no touches or keys then. Each owner sets and clears its own cover.
  static void SetCover(const void* owner, bool covered);
  static bool Covered();

  // Test and tool hooks: queued, applied at the next frame's input pass, in call order.
  // `time`: when it happened (real seconds of the game clock); negative: not known.
  static void InjectTouchBegin(int fingerId, Vec2 position, double time = -1.0);
  static void InjectTouchMove(int fingerId, Vec2 position, double time = -1.0);
  static void InjectTouchEnd(int fingerId, Vec2 position, double time = -1.0);
  static void InjectTouchCancel(int fingerId);
  static void InjectKey(Key key, bool down, double time = -1.0);
  // A key or game controller button by code (see kGamepadBase).
  static void InjectCode(int code, bool down, double time = -1.0);
  static void InjectText(std::string_view utf8);

  // Every SDL event seen by the pump (the renderer listens for size changes).
  using EventListener = std::function<void(const SDL_Event&)>;
  static void AddEventListener(EventListener listener);

  // The per-frame pass: ages last frame's touches, applies queued injections, pumps SDL events.
  void BeginFrame();

 private:
  enum class Kind { Begin, Move, End, Cancel, KeyDown, KeyUp, Text };
  struct Pending {
    Kind kind;
    int finger;
    Vec2 position;
    int key;
    std::string text;
    double time = -1.0;
  };
  void Apply(Kind kind, int finger, Vec2 position, double time);
  void ApplyKey(int scancode, bool down, double time);
  // An SDL event's time stamp (milliseconds of SDL's tick count) on the game clock.
  double EventTime(unsigned timestamp) const;
  void OpenController(int deviceIndex);
  void PumpSdl();
  void HandleSdl(const SDL_Event& event);
  int FingerSlot(std::int64_t sdlFinger, bool create);

  static constexpr int kKeys = kGamepadBase + kGamepadButtons;
  std::vector<Touch> touches_;
  std::vector<const void*> covers_;
  std::vector<Pending> pending_;
  std::vector<Pending> carry_;
  std::vector<Pending> work_;
  std::vector<Vec2> frameStart_;  // positions at the start of the frame, per touch
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  std::array<double, kKeys> downTime_{};
  // The clock and SDL's tick count read together at the start of each pump.
  double pumpClock_ = 0.0;
  unsigned pumpTicks_ = 0;
  std::vector<void*> controllers_;  // SDL_GameController handles
  bool controllersTried_ = false;
  bool controllersStarted_ = false;
  std::string typed_;
  std::vector<EventListener> listeners_;
  struct FingerMap {
    std::int64_t sdlId;
    int slot;
  };
  std::vector<FingerMap> fingers_;
  bool mouseDown_ = false;
};

}  // namespace host
