// Frame timing for real play (steady clock) and for tests (virtual steps).
#include "host/core/Clock.hpp"

#include <algorithm>

namespace host {

Clock::Clock(Mode mode, double virtualStep)
    : mode_(mode), virtualStep_(virtualStep), start_(std::chrono::steady_clock::now()) {}

double Clock::realtimeSinceStartup() const {
  if (mode_ == Mode::Virtual) return virtualReal_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Clock::AdvanceReal(double seconds) {
  if (mode_ == Mode::Virtual && seconds > 0.0) virtualReal_ += seconds;
}

void Clock::BeginFrame() {
  double realDelta = 0.0;
  if (mode_ == Mode::Virtual) {
    // The first frame starts at zero; each later one is one step on.
    if (!firstFrame_) virtualReal_ += virtualStep_;
    realDelta = firstFrame_ ? 0.0 : virtualStep_;
  } else {
    const double now = realtimeSinceStartup();
    realDelta = firstFrame_ ? 0.0 : now - lastFrameReal_;
    lastFrameReal_ = now;
  }
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  unscaledTime_ = mode_ == Mode::Virtual ? virtualReal_ : lastFrameReal_;
  const float capped = std::min(unscaledDeltaTime_, maximumDeltaTime_);
  deltaTime_ = capped * timeScale_;
  time_ += deltaTime_;
  if (firstFrame_) {
    smoothDeltaTime_ = deltaTime_;
  } else {
    smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * 0.2f;
  }
  firstFrame_ = false;
  inFrame_ = true;
}

void Clock::EndFrame() {
  ++frameCount_;
  inFrame_ = false;
}

}  // namespace host
