// The frame loop and the process-wide engine instance.
#include "host/core/Engine.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"

namespace host {
namespace {
// Holds the single engine instance and drives its frames. Create, Get and Shutdown manage
// g_engine; Run repeats Frame and, on a real clock with a positive rate, sleeps between frames.
// The phases of a frame run in a fixed order between BeginFrame and EndFrame, so they share one
// delta. The stop flag lives outside the instance, so a signal can be recorded without touching an
// engine.
Engine* g_engine = nullptr;
std::atomic<int> g_stopSignal{0};
// A signal handler may use an atomic only when it is lock-free.
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

Engine::Engine(EngineOptions options)
    : clock_(options.clockMode, options.virtualStep),
      routines_(clock_),
      world_(std::make_unique<World>()),
      targetFrameRate_(options.targetFrameRate) {}

Engine::~Engine() {
  // Objects go first: their OnDestroy may still use routines, tweens and the clock.
  world_.reset();
  tweens_.KillAll();
}

Engine& Engine::Create(EngineOptions options) {
  if (g_engine != nullptr) Shutdown();
  g_engine = new Engine(options);
  return *g_engine;
}

Engine& Engine::Get() {
  if (g_engine == nullptr) {
    Log::Debug("No engine yet: starting one on a virtual clock");
    g_engine = new Engine(EngineOptions{});
  }
  return *g_engine;
}

bool Engine::Exists() {
  return g_engine != nullptr;
}

void Engine::Shutdown() {
  if (g_engine == nullptr) return;
  Settings::Save();
  Settings::Flush();
  g_engine->world_.reset();
  delete g_engine;
  g_engine = nullptr;
}

void Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  (phase == FramePhase::Input ? inputHooks_ : renderHooks_).push_back(std::move(hook));
}

void Engine::Frame() {
  clock_.BeginFrame();
  for (auto& hook : inputHooks_) hook();
  world_->StartAndUpdatePass();
  routines_.ResumeDue();
  tweens_.Update(clock_.deltaTime(), clock_.unscaledDeltaTime());
  world_->LateUpdatePass();
  for (auto& hook : renderHooks_) hook();
  routines_.ResumeEndOfFrame();
  // Comes after the last phase, so objects destroyed during the frame stay valid through it, and
  // before EndFrame, so their OnDestroy still sees this frame's count.
  world_->FlushDestroyed();
  clock_.EndFrame();
}

void Engine::Run(long maxFrames) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  int pacedAt = -1;
  bool pressFrame = false;
  for (long frame = 0; !quit_ && StopSignal() == 0 && (maxFrames <= 0 || frame < maxFrames);
       ++frame) {
    Frame();
    // The rate may change between frames (the frame-rate setting): counting starts again.
    const bool paced = clock_.mode() == Clock::Mode::Real && targetFrameRate_ > 0;
    if (!paced) {
      pacedAt = -1;
      pressFrame = false;
      continue;
    }
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate_));
    if (pacedAt != targetFrameRate_) {
      pacedAt = targetFrameRate_;
      next = clock::now();
    }
    // A frame run for a press keeps the deadline of the regular frame it came before.
    if (!pressFrame) next = OnDisplayBlanks(next + period, period);
    pressFrame = false;
    const auto now = clock::now();
    if (next > now) {
      if (inputWaiter_) {
        pressFrame = inputWaiter_(next);
      } else {
        std::this_thread::sleep_until(next);
      }
    } else if (now - next > period * 4) {
      next = now;  // far behind (a stall): start counting again instead of racing to catch up
    }
  }
}

std::chrono::steady_clock::time_point Engine::OnDisplayBlanks(
    std::chrono::steady_clock::time_point at, std::chrono::steady_clock::duration period) const {
  const auto blank = displayPeriod_;
  if (blank.count() <= 0) return at;
  const auto off = blank > period ? blank - period : period - blank;
  if (off * 20 > period) return at;  // the cap is not the display's rate
  // Just after a blank: what the frame draws is shown at the next one.
  const auto base = displayBlank_ + std::chrono::microseconds(500);
  const auto k = static_cast<std::int64_t>(
      std::llround(static_cast<double>((at - base).count()) / static_cast<double>(blank.count())));
  return base + blank * k;
}

void Engine::RequestStopFromSignal(int signal) {
  g_stopSignal.store(signal, std::memory_order_relaxed);
}

int Engine::StopSignal() {
  return g_stopSignal.load(std::memory_order_relaxed);
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused) {
    Settings::Save();
    Settings::Flush();
  }
  world_->BroadcastApplicationPause(paused);
}

void Engine::SetApplicationFocused(bool focused) {
  world_->BroadcastApplicationFocus(focused);
  // Settings changed behind the frame reach the disk while the player is away.
  if (!focused) {
    Settings::Save();
    Settings::Flush();
  }
}

}  // namespace host
