// The frame loop: owns the clock, the objects, the routines and the tweens of the running game.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/Clock.hpp"
#include "host/core/RoutineScheduler.hpp"
#include "host/core/Tween.hpp"
#include "host/core/World.hpp"

namespace host {

struct EngineOptions {
  Clock::Mode clockMode = Clock::Mode::Virtual;
  double virtualStep = 1.0 / 60.0;
  // Real-clock runs sleep so frames start no faster than this (0: as fast as they come). A
  // vsync'd display paces itself; this keeps a software-drawn window from spinning a core.
  int targetFrameRate = 60;
};

// Stages that other host modules plug into (input reading, drawing).
enum class FramePhase { Input, Render };

// One frame, in order: input hooks → Start/Update → routines → tweens → LateUpdate → render
// hooks → end-of-frame routines → deferred destroys.
class Engine {
 public:
  static Engine& Create(EngineOptions options = {});
  static Engine& Get();
  static bool Exists();
  // Destroys every object (their OnDisable/OnDestroy run) and the engine itself.
  static void Shutdown();

  Clock& clock() { return clock_; }
  World& world() { return *world_; }
  RoutineScheduler& routines() { return routines_; }
  TweenManager& tweens() { return tweens_; }

  void Frame();
  // Runs frames until RequestQuit (or `maxFrames` frames when positive).
  void Run(long maxFrames = 0);
  void RequestQuit() {
    if (quitHeld && quitHeld()) return;
    quit_ = true;
  }
  // While set and answering true, a quit request is only reported to it (a tool walking the
  // game's buttons presses Quit too, and the game goes on).
  std::function<bool()> quitHeld;
  // Real-clock runs start frames no faster than this (0: as fast as they come, or as the
  // display's vsync lets them); takes effect from the next frame.
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps < 0 ? 0 : fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  bool QuitRequested() const { return quit_; }
  // Stops every frame loop at the end of its frame. Safe inside a signal handler: it only
  // stores the signal's number in a lock-free flag that Run reads.
  static void RequestStopFromSignal(int signal);
  // The signal that asked for the stop; 0 when none did.
  static int StopSignal();

  void AddPhaseHook(FramePhase phase, std::function<void()> hook);
  // Between paced frames Run waits with this until the next frame's start, or until a press
  // arrives (it answers true): the press then gets a frame of its own at once, which reads it,
  // acts on it and draws it, and the next regular frame still starts at its usual time. Without
  // one, Run sleeps. The input layer sets it when it has a window's events to wait on.
  using InputWaiter = std::function<bool(std::chrono::steady_clock::time_point until)>;
  // The display's blanks, where the drawing layer can read them (a software-drawn window has no
  // vsync): the time of one and their period. While the frame cap is the display's rate, the
  // regular frames start just after a blank, so each frame is drawn and shown before the next
  // one and none falls between two. A zero period forgets them.
  void SetDisplayTiming(std::chrono::steady_clock::time_point blank,
                        std::chrono::steady_clock::duration period) {
    displayBlank_ = blank;
    displayPeriod_ = period;
  }
  // A regular frame's start `at`, moved onto the display's blanks when they are known and the
  // cap is their rate (within 5 %); else `at`.
  std::chrono::steady_clock::time_point OnDisplayBlanks(
      std::chrono::steady_clock::time_point at, std::chrono::steady_clock::duration period) const;
  void SetInputWaiter(InputWaiter waiter) { inputWaiter_ = std::move(waiter); }
  // The application lost or regained the foreground (pause saves the settings store).
  void SetApplicationPaused(bool paused);
  void SetApplicationFocused(bool focused);

  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point displayBlank_{};
  std::chrono::steady_clock::duration displayPeriod_{0};
  RoutineScheduler routines_;
  TweenManager tweens_;
  std::unique_ptr<World> world_;
  std::vector<std::function<void()>> inputHooks_;
  std::vector<std::function<void()>> renderHooks_;
  bool quit_ = false;
  int targetFrameRate_ = 60;
  InputWaiter inputWaiter_;
};

// Short accessors for game code.
namespace Time {
inline float deltaTime() {
  return Engine::Get().clock().deltaTime();
}
inline float unscaledDeltaTime() {
  return Engine::Get().clock().unscaledDeltaTime();
}
inline float smoothDeltaTime() {
  return Engine::Get().clock().smoothDeltaTime();
}
inline double time() {
  return Engine::Get().clock().time();
}
inline double realtimeSinceStartup() {
  return Engine::Get().clock().realtimeSinceStartup();
}
inline long frameCount() {
  return static_cast<long>(Engine::Get().clock().frameCount());
}
inline float timeScale() {
  return Engine::Get().clock().timeScale();
}
inline void SetTimeScale(float s) {
  Engine::Get().clock().SetTimeScale(s);
}
}  // namespace Time

inline TweenManager& Tweens() {
  return Engine::Get().tweens();
}
inline World& CurrentWorld() {
  return Engine::Get().world();
}

}  // namespace host
