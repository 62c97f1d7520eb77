// The one clock of the game: frame delta, smoothed delta, game time, real time, frame count.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

// Real mode reads the steady clock; virtual mode only moves when stepped, so tests are exact.
class Clock {
 public:
  enum class Mode { Real, Virtual };

  explicit Clock(Mode mode = Mode::Virtual, double virtualStep = 1.0 / 60.0);

  // Starts a new frame: measures (real) or takes (virtual) the frame's real duration, then
  // derives the scaled game delta. Called by the frame loop only.
  void BeginFrame();
  // Ends a frame: bumps the frame count.
  void EndFrame();

  // Seconds of game time the last frame took (scaled by timeScale, capped by maximumDeltaTime).
  float deltaTime() const { return deltaTime_; }
  // The last frame's real duration, unscaled.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // A low-pass filtered deltaTime, for motion that must not jitter with frame times.
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  // Game seconds since start (scaled).
  double time() const { return time_; }
  // Real seconds since start at the beginning of this frame.
  double unscaledTime() const { return unscaledTime_; }
  // Real seconds since start, read now (moves within a frame in real mode).
  double realtimeSinceStartup() const;
  // Frames completed so far (during a frame: that frame's index).
  std::int64_t frameCount() const { return frameCount_; }
  // True between BeginFrame and EndFrame.
  bool inFrame() const { return inFrame_; }

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

  Mode mode() const { return mode_; }
  // Virtual mode: the real duration of each following frame.
  void SetVirtualStep(double seconds) { virtualStep_ = seconds; }
  double virtualStep() const { return virtualStep_; }
  // Virtual mode: lets real time pass inside a frame (a slow handler, a stalled download).
  void AdvanceReal(double seconds);

 private:
  Mode mode_;
  double virtualStep_;
  double virtualReal_ = 0.0;
  std::chrono::steady_clock::time_point start_;
  double lastFrameReal_ = 0.0;
  bool firstFrame_ = true;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float smoothDeltaTime_ = 0.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  std::int64_t frameCount_ = 0;
  bool inFrame_ = false;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
};

}  // namespace host
