// The engine's own audio output: a fixed set of voices mixed on the SDL audio device, on a silent
// sink that keeps real time when there is no device, or into memory for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/SpscRing.hpp"

namespace host {

// Samples of a clip: interleaved stereo at the mixer's rate. Clips decoded from files keep
// 16-bit samples (`pcm`, half the memory of floats); generated clips keep their floats as given.
// Exactly one of the two holds the clip.
struct ClipData {
  std::vector<std::int16_t> pcm;
  std::vector<float> samples;
  std::int64_t frames = 0;
  int rate = 0;

  float At(std::int64_t sample) const {
    const auto i = static_cast<std::size_t>(sample);
    return pcm.empty() ? samples[i] : static_cast<float>(pcm[i]) * (1.0f / 32768.0f);
  }
};

struct AudioOutputConfiguration {
  int sampleRate = 48000;
  int dspBufferSize = 256;  // frames per device buffer
};

enum class AudioOutputKind { Device, Null, Capture };

// Main-thread API; the mixing runs on the audio thread, which never locks, allocates or logs:
// commands reach it through a preallocated queue and voice states come back through atomics.
class AudioMixer {
 public:
  static constexpr int kVoices = 32;

  // The open mixer; opens the default output (device, or the silent sink) on first use.
  static AudioMixer& Get();
  static bool IsOpen();
  // Replaces the output by a capture output that only renders when Render is called.
  static void UseCapture(int sampleRate, int bufferFrames);
  // Closes the output; voices held by sources become stale and are acquired again on use.
  static void Shutdown();
  // The open output's configuration, or the one it would open with.
  static AudioOutputConfiguration Configuration();

  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  AudioOutputKind kind() const { return kind_; }
  int sampleRate() const { return config_.sampleRate; }
  int bufferFrames() const { return config_.dspBufferSize; }
  // Changes every time an output is opened, so holders of voices notice a new mixer.
  std::uint64_t generation() const { return generation_; }

  // Capture output: mixes `frames` stereo frames into `out`, as the device would. Audio-thread
  // role: one caller at a time.
  int Render(float* out, int frames);

  // A free voice, or -1 when all are taken.
  int AcquireVoice();
  void ReleaseVoice(int voice);
  // Starts `clip` on the voice after `delayFrames`, from `startFrame`.
  void Play(int voice, std::shared_ptr<const ClipData> clip, float volume, bool loop,
            std::int64_t delayFrames, std::int64_t startFrame);
  void Stop(int voice);
  void Pause(int voice);
  void Resume(int voice);
  void SetVolume(int voice, float volume);
  void SetLoop(int voice, bool loop);
  // Playing or waiting for its delayed start (what was asked counts before it is heard).
  bool IsPlaying(int voice);
  bool IsPaused(int voice);
  // Frame of the clip the voice plays next.
  std::int64_t Position(int voice);

 private:
  enum class VoiceState : int { Idle = 0, Delayed, Playing, Paused };
  enum class Op : std::uint8_t { Play, Stop, Pause, Resume, Volume, Loop };
  struct Command {
    Op op = Op::Stop;
    int voice = 0;
    const ClipData* clip = nullptr;
    float volume = 1.0f;
    bool loop = false;
    std::int64_t delay = 0;
    std::int64_t start = 0;
    std::uint64_t seq = 0;
  };
  struct Voice {  // audio thread
    const ClipData* clip = nullptr;
    VoiceState state = VoiceState::Idle;
    std::int64_t pos = 0;
    std::int64_t delay = 0;
    float gain = 1.0f;
    float target = 1.0f;
    bool loop = false;
  };
  struct Published {
    std::atomic<int> state{0};
    std::atomic<std::int64_t> pos{0};
  };
  struct MainVoice {
    bool taken = false;
    VoiceState want = VoiceState::Idle;
    std::uint64_t stateSeq = 0;
    std::shared_ptr<const ClipData> clip;
  };
  struct Grave {
    std::uint64_t seq;
    std::shared_ptr<const ClipData> clip;
  };
  class Output;

  AudioMixer(AudioOutputKind kind, AudioOutputConfiguration config);
  void Mix(float* out, int frames) noexcept;  // audio thread
  template <typename Sample>
  static void MixVoice(Voice& v, const Sample* s, float scale, float* out, int at, int frames,
                       float step) noexcept;
  void Send(Command command);
  void Collect();
  VoiceState Seen(int voice);
  bool Valid(int voice) const { return voice >= 0 && voice < kVoices; }

  AudioOutputKind kind_;
  AudioOutputConfiguration config_;
  std::uint64_t generation_ = 0;
  int rampFrames_ = 240;

  SpscRing<Command, 1024> commands_;
  Voice voices_[kVoices];
  Published published_[kVoices];
  std::atomic<std::uint64_t> applied_{0};

  MainVoice main_[kVoices];
  std::vector<Grave> graves_;
  std::uint64_t seq_ = 0;
  std::unique_ptr<Output> output_;  // last: stops pulling before the rest goes
};

}  // namespace host
