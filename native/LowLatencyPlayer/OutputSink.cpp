// Where rendered samples go: the sound device, a silent sink that keeps real time, or memory.
#include "native/LowLatencyPlayer/OutputSink.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"

namespace llp {
namespace {

// Four outputs pull from the same PlayerEngine::Render and differ in who sets the pace: SDL's
// audio callback, a thread that sleeps between buffers, or a caller asking for a number of frames
// or a span of time. Each sink settles its rate and buffer size first, then Start hands it the
// engine, and nothing is rendered before that. The device sink must have been opened successfully
// before Start, and may end up with another rate and buffer size than asked. The engine is
// borrowed; no sink frees it.
class DeviceSink : public OutputSink {
 public:
  ~DeviceSink() override {
    // Undoes only the steps of Open that succeeded. Closing comes first, as it ends the callbacks
    // that use this object.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(int rate, int bufferFrames, std::string& info) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      info = std::string("no audio driver: ") + SDL_GetError();
      return false;
    }
    sdlInit_ = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &DeviceSink::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only rate and buffer size may differ from the request. SDL converts format and channels
    // itself, so the callback can count on stereo floats.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      info = std::string("no sound device: ") + SDL_GetError();
      return false;
    }
    rate_ = have.freq;
    bufferFrames_ = have.samples;
    // SDL tells only its own buffer; the frame being rendered leaves after the one now playing.
    latencyFrames_ = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    info = "audio device \"" + std::string(driver != nullptr ? driver : "?") +
           "\": " + std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) +
           " frames per buffer (asked " + std::to_string(rate) + " Hz, " +
           std::to_string(bufferFrames) + " frames)";
    return true;
  }

  void Start(PlayerEngine* engine) override {
    // Stored before the device is unpaused; the release pairs with the acquire in Callback, which
    // runs on SDL's thread.
    engine_.store(engine, std::memory_order_release);
    SDL_PauseAudioDevice(device_, 0);
  }
  int kind() const override { return LLP_SINK_DEVICE; }

 private:
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<DeviceSink*>(userdata);
    PlayerEngine* engine = self->engine_.load(std::memory_order_acquire);
    // A stereo float frame takes 8 bytes, so a length of 2048 gives 256 frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    if (engine == nullptr) {
      SDL_memset(stream, 0, static_cast<std::size_t>(length));
      return;
    }
    engine->Render(reinterpret_cast<float*>(stream), frames);
  }

  SDL_AudioDeviceID device_ = 0;
  bool sdlInit_ = false;
  std::atomic<PlayerEngine*> engine_{nullptr};
};

class NullSink : public OutputSink {
 public:
  NullSink(int rate, int bufferFrames) {
    rate_ = rate;
    bufferFrames_ = bufferFrames;
    latencyFrames_ = 0;
    buffer_.resize(static_cast<std::size_t>(bufferFrames) * 2);
  }
  ~NullSink() override {
    running_.store(false);
    // The thread uses buffer_ and engine_, so it must end before they go. It is not joinable if
    // Start was never called.
    if (thread_.joinable()) thread_.join();
  }
  void Start(PlayerEngine* engine) override {
    engine_ = engine;
    running_.store(true);
    // Started last, since Run reads engine_ without synchronisation and leaves at once if running_
    // is still false.
    thread_ = std::thread([this] { Run(); });
  }
  int kind() const override { return LLP_SINK_NULL; }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    // For example, 256 frames at 48000 Hz give 5333333 ns.
    const auto period = std::chrono::nanoseconds(
        static_cast<std::int64_t>(1e9 * bufferFrames_ / static_cast<double>(rate_)));
    auto next = Clock::now();
    while (running_.load(std::memory_order_relaxed)) {
      engine_->Render(buffer_.data(), bufferFrames_);
      next += period;
      const auto now = Clock::now();
      // A shorter delay is caught up by rendering without sleeping, because the deadline has
      // already passed.
      if (now - next > std::chrono::milliseconds(100)) next = now;  // stalled: do not race ahead
      std::this_thread::sleep_until(next);
    }
  }

  PlayerEngine* engine_ = nullptr;
  std::vector<float> buffer_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<OutputSink> OpenDeviceSink(int rate, int bufferFrames, std::string& info) {
  auto sink = std::make_unique<DeviceSink>();
  if (!sink->Open(rate, bufferFrames, info)) return nullptr;
  return sink;
}

std::unique_ptr<OutputSink> MakeNullSink(int rate, int bufferFrames) {
  return std::make_unique<NullSink>(rate, bufferFrames);
}

CaptureSink::CaptureSink(int rate, int bufferFrames) {
  rate_ = rate;
  bufferFrames_ = bufferFrames;
  latencyFrames_ = 0;
}

int CaptureSink::kind() const {
  return LLP_SINK_CAPTURE;
}

int CaptureSink::Render(float* out, int frames) {
  if (engine_ == nullptr || out == nullptr || frames <= 0) return 0;
  engine_->Render(out, frames);
  return frames;
}

SteppedSink::SteppedSink(int rate, int bufferFrames) {
  rate_ = rate;
  bufferFrames_ = bufferFrames;
  latencyFrames_ = 0;
  buffer_.resize(static_cast<std::size_t>(bufferFrames) * 2);
}

int SteppedSink::kind() const {
  return LLP_SINK_STEPPED;
}

long long SteppedSink::Step(double seconds) {
  // The negated comparison also refuses NaN. A refused step leaves carry_ as it was.
  if (engine_ == nullptr || !(seconds > 0.0) || !std::isfinite(seconds)) return 0;
  // At 48000 Hz, a step of 0.0101 s is 484.8 frames: 484 are rendered and 0.8 is carried. The same
  // step again makes 485.6, so 485 are rendered.
  const double exact = seconds * rate_ + carry_;
  const auto frames = static_cast<long long>(std::floor(exact));
  carry_ = exact - static_cast<double>(frames);
  for (long long done = 0; done < frames;) {
    // With 256-frame buffers, 484 frames go out as 256 and then 228.
    const int n = static_cast<int>(std::min<long long>(bufferFrames_, frames - done));
    engine_->Render(buffer_.data(), n);
    done += n;
  }
  return frames;
}

}  // namespace llp
