// Where rendered samples go: the sound device, a silent sink that keeps real time, or memory.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "native/LowLatencyPlayer/PlayerEngine.hpp"

namespace llp {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Starts pulling from `engine`, which outlives the sink.
  virtual void Start(PlayerEngine* engine) = 0;
  virtual int kind() const = 0;  // LLP_SINK_*
  int rate() const { return rate_; }
  int bufferFrames() const { return bufferFrames_; }
  // Frames between a rendered frame and the moment it leaves the device.
  int latencyFrames() const { return latencyFrames_; }
  // Whether positions advance between renders with the wall clock (not for the capture sink).
  virtual bool realTime() const { return true; }

 protected:
  int rate_ = 48000;
  int bufferFrames_ = 256;
  int latencyFrames_ = 0;
};

// The SDL audio device. Open fails (with the reason) when there is no usable device.
std::unique_ptr<OutputSink> OpenDeviceSink(int rate, int bufferFrames, std::string& info);
// A thread that renders one buffer per buffer-duration of real time and drops it.
std::unique_ptr<OutputSink> MakeNullSink(int rate, int bufferFrames);
// Renders only when asked (LLP_Render), so tests get exact samples without any clock.
class CaptureSink : public OutputSink {
 public:
  CaptureSink(int rate, int bufferFrames);
  void Start(PlayerEngine* engine) override { engine_ = engine; }
  int kind() const override;
  bool realTime() const override { return false; }
  int Render(float* out, int frames);

 private:
  PlayerEngine* engine_ = nullptr;
};

// Renders only when stepped by a span of time (LLP_Step), so a game on a virtual clock hears
// exactly as much song as its clock has moved; fractions of a frame carry over to the next step.
class SteppedSink : public OutputSink {
 public:
  SteppedSink(int rate, int bufferFrames);
  void Start(PlayerEngine* engine) override { engine_ = engine; }
  int kind() const override;
  bool realTime() const override { return false; }
  // Renders `seconds` of output in device-sized buffers and drops it; returns the frames.
  long long Step(double seconds);

 private:
  PlayerEngine* engine_ = nullptr;
  double carry_ = 0.0;  // frames owed from earlier steps, below one
  std::vector<float> buffer_;
};

}  // namespace llp
