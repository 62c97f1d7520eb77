// The engine's own audio output: voices mixed on the SDL device, a silent sink, or into memory.
#include "host/audio/AudioMixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/core/Log.hpp"

namespace host {

namespace {
// Keeps one mixer for the program and feeds it from two sides. Calls such as Play and Stop turn
// into numbered commands in a ring; Mix, run by the SDL callback, the silent thread or Render,
// takes them out, adds up the voices and publishes their states. The number of the newest applied
// command comes back through applied_, which tells the calling side when published states are
// current and when a replaced clip may be freed.
std::unique_ptr<AudioMixer>& Current() {
  static std::unique_ptr<AudioMixer> mixer;
  return mixer;
}
// Kept outside the mixer, so the count goes on when one mixer is closed and another opened.
std::uint64_t nextGeneration = 1;
}  // namespace

// Pulls mixed buffers: from SDL's callback, from a paced thread, or on request.
class AudioMixer::Output {
 public:
  explicit Output(AudioMixer* mixer) : mixer_(mixer) {}
  // Stops whichever source was started, also after an OpenDevice that failed halfway. The flag has
  // to fall before the join, because the silent thread loops until it sees it.
  ~Output() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool OpenDevice(AudioOutputConfiguration& config, std::string& info) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      info = std::string("no audio driver: ") + SDL_GetError();
      return false;
    }
    // Set before the device is opened, so the destructor quits the subsystem even if opening
    // fails.
    sdl_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = config.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(config.dspBufferSize);
    want.callback = [](void* self, Uint8* stream, int length) {
      // SDL gives the length in bytes, and a stereo float frame takes 8: 2048 bytes are 256
      // frames.
      static_cast<Output*>(self)->mixer_->Mix(reinterpret_cast<float*>(stream),
                                              length / static_cast<int>(2 * sizeof(float)));
    };
    want.userdata = this;
    // Only rate and buffer size may differ from the request. Format and channels stay as asked,
    // which the callback's cast to stereo floats relies on.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      info = std::string("no sound device: ") + SDL_GetError();
      return false;
    }
    config.sampleRate = have.freq;
    config.dspBufferSize = have.samples;
    info = "engine audio on the sound device: " + std::to_string(have.freq) + " Hz, " +
           std::to_string(have.samples) + " frames per buffer";
    return true;
  }
  // SDL opens a device paused, so no callback runs until Get has stored the real rate and the ramp
  // length.
  void StartDevice() { SDL_PauseAudioDevice(device_, 0); }

  void StartNull(const AudioOutputConfiguration& config) {
    buffer_.resize(static_cast<std::size_t>(config.dspBufferSize) * 2);
    running_.store(true);
    thread_ = std::thread([this, config] {
      using Clock = std::chrono::steady_clock;
      // Time one buffer lasts: 256 frames at 48000 Hz are about 5.33 ms.
      const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(
          1e9 * config.dspBufferSize / static_cast<double>(config.sampleRate)));
      auto next = Clock::now();
      while (running_.load(std::memory_order_relaxed)) {
        mixer_->Mix(buffer_.data(), config.dspBufferSize);
        next += period;
        const auto now = Clock::now();
        // Small delays are caught up by mixing without sleeping; after more than 100 ms the
        // schedule restarts from now, so a long stall does not cause a burst of buffers.
        if (now - next > std::chrono::milliseconds(100)) next = now;
        std::this_thread::sleep_until(next);
      }
    });
  }

 private:
  AudioMixer* mixer_;
  SDL_AudioDeviceID device_ = 0;
  bool sdl_ = false;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::vector<float> buffer_;
};

AudioMixer::AudioMixer(AudioOutputKind kind, AudioOutputConfiguration config)
    : kind_(kind), config_(config), generation_(nextGeneration++) {}

AudioMixer::~AudioMixer() {
  // The output goes first, since its thread or callback calls Mix on this object's voices and
  // clips.
  output_.reset();
}

AudioMixer& AudioMixer::Get() {
  auto& mixer = Current();
  if (mixer != nullptr) return *mixer;
  AudioOutputConfiguration config;
  const char* forced = std::getenv("TILES_AUDIO_SINK");
  // The forced silent sink skips the device and the warning below.
  const bool wantNull = forced != nullptr && std::string(forced) == "null";
  mixer.reset(new AudioMixer(AudioOutputKind::Device, config));
  mixer->output_ = std::make_unique<Output>(mixer.get());
  std::string info;
  if (!wantNull && mixer->output_->OpenDevice(config, info)) {
    mixer->config_ = config;
    // A 200th of a second, 5 ms: 240 frames at 48000 Hz. Set before the output starts, as Mix
    // divides by it.
    mixer->rampFrames_ = std::max(1, config.sampleRate / 200);
    mixer->output_->StartDevice();
    Log::Info(info);
  } else {
    if (!wantNull) Log::Warning(info + "; engine audio goes to a silent output that keeps time");
    // The failed device output is torn down before the silent one replaces it.
    mixer->output_.reset();
    mixer->kind_ = AudioOutputKind::Null;
    mixer->config_ = AudioOutputConfiguration{};
    mixer->rampFrames_ = std::max(1, mixer->config_.sampleRate / 200);
    mixer->output_ = std::make_unique<Output>(mixer.get());
    mixer->output_->StartNull(mixer->config_);
  }
  return *mixer;
}

bool AudioMixer::IsOpen() {
  return Current() != nullptr;
}

// No Output is created here, so time stands still for the voices until Render is called.
void AudioMixer::UseCapture(int sampleRate, int bufferFrames) {
  Shutdown();
  AudioOutputConfiguration config{sampleRate, bufferFrames};
  Current().reset(new AudioMixer(AudioOutputKind::Capture, config));
  // The ramp is no longer than one buffer, so a volume change can finish within a single full
  // render: 128 frames at 48000 Hz give 128, not 240.
  Current()->rampFrames_ = std::max(1, std::min(bufferFrames, sampleRate / 200));
}

void AudioMixer::Shutdown() {
  Current().reset();
}

AudioOutputConfiguration AudioMixer::Configuration() {
  return IsOpen() ? Current()->config_ : AudioOutputConfiguration{};
}

int AudioMixer::Render(float* out, int frames) {
  if (kind_ != AudioOutputKind::Capture || out == nullptr || frames <= 0) return 0;
  Mix(out, frames);
  return frames;
}

// Adds one voice's clip from output frame `at` on; samples of either kind, times `scale`.
template <typename Sample>
void AudioMixer::MixVoice(Voice& v, const Sample* s, float scale, float* out, int at, int frames,
                          float step) noexcept {
  const std::int64_t length = v.clip->frames;
  for (; at < frames; ++at) {
    // Checked before a frame is read, so a clip that ends exactly with the buffer goes idle only
    // in the next mix.
    if (v.pos >= length) {
      // The length test keeps a looping empty clip from wrapping to 0 and reading a sample it does
      // not have.
      if (!v.loop || length == 0) {
        v.state = VoiceState::Idle;
        v.pos = 0;
        break;
      }
      v.pos = 0;
    }
    if (v.gain != v.target) {  // short ramp: volume changes never click
      // min and max land exactly on the target, which ends the ramp. With a step of 1/240, going
      // from 1 to 0.5 takes 120 frames.
      v.gain =
          v.gain < v.target ? std::min(v.target, v.gain + step) : std::max(v.target, v.gain - step);
    }
    out[2 * at] += static_cast<float>(s[2 * v.pos]) * scale * v.gain;
    out[2 * at + 1] += static_cast<float>(s[2 * v.pos + 1]) * scale * v.gain;
    ++v.pos;
  }
}

void AudioMixer::Mix(float* out, int frames) noexcept {
  Command c;
  // Stays the published number when the ring is empty.
  std::uint64_t latest = applied_.load(std::memory_order_relaxed);
  while (commands_.Pop(c)) {
    Voice& v = voices_[c.voice];
    switch (c.op) {
      case Op::Play:
        v.clip = c.clip;
        // A start past the end becomes the end, where MixVoice then stops the voice or wraps a
        // loop.
        v.pos = std::clamp<std::int64_t>(c.start, 0, c.clip != nullptr ? c.clip->frames : 0);
        v.delay = std::max<std::int64_t>(0, c.delay);
        // A new sound begins at its full volume; only later changes are ramped.
        v.gain = v.target = c.volume;
        v.loop = c.loop;
        v.state = c.clip == nullptr ? VoiceState::Idle
                  : v.delay > 0     ? VoiceState::Delayed
                                    : VoiceState::Playing;
        break;
      case Op::Stop:
        v.state = VoiceState::Idle;
        v.clip = nullptr;
        v.pos = 0;
        break;
      case Op::Pause:
        // Position and remaining delay are kept, so Resume can carry on from them.
        if (v.state == VoiceState::Playing || v.state == VoiceState::Delayed) {
          v.state = VoiceState::Paused;
        }
        break;
      case Op::Resume:
        if (v.state == VoiceState::Paused && v.clip != nullptr) {
          v.state = v.delay > 0 ? VoiceState::Delayed : VoiceState::Playing;
        }
        break;
      case Op::Volume:
        v.target = c.volume;
        // A voice that is not sounding cannot click, so it takes the volume at once.
        if (v.state != VoiceState::Playing) v.gain = v.target;
        break;
      case Op::Loop:
        v.loop = c.loop;
        break;
    }
    latest = c.seq;
  }

  std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(float));
  const float step = 1.0f / static_cast<float>(rampFrames_);
  for (int i = 0; i < kVoices; ++i) {
    Voice& v = voices_[i];
    int at = 0;
    if (v.state == VoiceState::Delayed) {
      // A delay may span buffers: 600 frames with buffers of 256 use up 256, 256 and 88, and the
      // clip starts at frame 88 of the third.
      const std::int64_t wait = std::min<std::int64_t>(v.delay, frames);
      v.delay -= wait;
      at = static_cast<int>(wait);
      if (v.delay == 0) v.state = VoiceState::Playing;
    }
    if (v.state == VoiceState::Playing && v.clip != nullptr) {
      // Empty pcm means the clip holds floats. The 16-bit samples are scaled by 1/32768 into the
      // same -1 to 1 range.
      if (v.clip->pcm.empty()) {
        MixVoice(v, v.clip->samples.data(), 1.0f, out, at, frames, step);
      } else {
        MixVoice(v, v.clip->pcm.data(), 1.0f / 32768.0f, out, at, frames, step);
      }
    }
    published_[i].state.store(static_cast<int>(v.state), std::memory_order_relaxed);
    published_[i].pos.store(v.pos, std::memory_order_relaxed);
  }
  // Voices are summed without a limit until here: two at 0.7 make 1.4, which is cut to 1.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  // Publishes the voice states above together with the newest applied command.
  applied_.store(latest, std::memory_order_release);
}

void AudioMixer::Send(Command command) {
  command.seq = ++seq_;
  for (int attempt = 0; !commands_.Push(command); ++attempt) {
    // A capture output empties the ring only when Render is called, so waiting here would not
    // help. Otherwise the audio side gets 200 waits of at least 1 ms each.
    if (kind_ == AudioOutputKind::Capture || attempt >= 200) {
      Log::Warning("Engine audio is not taking commands; one was dropped");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Frees replaced clips on the calling side, because the audio thread must not free memory. A clip
// buried under command 7 goes once applied_ has reached 7.
void AudioMixer::Collect() {
  const std::uint64_t applied = applied_.load(std::memory_order_acquire);
  graves_.erase(std::remove_if(graves_.begin(), graves_.end(),
                               [&](const Grave& g) { return g.seq <= applied; }),
                graves_.end());
}

AudioMixer::VoiceState AudioMixer::Seen(int voice) {
  const std::uint64_t applied = applied_.load(std::memory_order_acquire);
  // Until the voice's last state change is applied, the wanted state is the answer: with Play
  // numbered 12 and 11 applied, the published state still predates that Play. The acquire above
  // pairs with the release at the end of Mix, so the state read is at least as new as the number.
  if (applied < main_[voice].stateSeq) return main_[voice].want;
  return static_cast<VoiceState>(published_[voice].state.load(std::memory_order_relaxed));
}

int AudioMixer::AcquireVoice() {
  Collect();
  for (int i = 0; i < kVoices; ++i) {
    if (!main_[i].taken) {
      main_[i].taken = true;
      return i;
    }
  }
  return -1;
}

void AudioMixer::ReleaseVoice(int voice) {
  if (!Valid(voice)) return;
  // Also retires the clip, so the next owner of the voice does not inherit it.
  Stop(voice);
  main_[voice].taken = false;
}

void AudioMixer::Play(int voice, std::shared_ptr<const ClipData> clip, float volume, bool loop,
                      std::int64_t delayFrames, std::int64_t startFrame) {
  if (!Valid(voice)) return;
  Collect();
  Command c;
  c.op = Op::Play;
  c.voice = voice;
  c.clip = clip.get();
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  c.loop = loop;
  c.delay = delayFrames;
  c.start = startFrame;
  // Must come before the next step, since Send raises seq_ and the old clip is buried under this
  // command's number.
  Send(c);
  // The old clip may still be read until this command is applied.
  if (main_[voice].clip != nullptr) graves_.push_back(Grave{seq_, std::move(main_[voice].clip)});
  main_[voice].clip = std::move(clip);
  // Tests the raw pointer in the command, as `clip` has just been moved away.
  main_[voice].want = c.clip == nullptr ? VoiceState::Idle
                      : delayFrames > 0 ? VoiceState::Delayed
                                        : VoiceState::Playing;
  main_[voice].stateSeq = seq_;
}

void AudioMixer::Stop(int voice) {
  if (!Valid(voice)) return;
  Collect();
  Command c;
  c.op = Op::Stop;
  c.voice = voice;
  Send(c);
  if (main_[voice].clip != nullptr) graves_.push_back(Grave{seq_, std::move(main_[voice].clip)});
  main_[voice].clip.reset();
  main_[voice].want = VoiceState::Idle;
  main_[voice].stateSeq = seq_;
}

void AudioMixer::Pause(int voice) {
  if (!Valid(voice)) return;
  // Read before sending, because afterwards the audio thread may already have applied the pause.
  // An idle voice gets the command too, but Mix ignores it and no paused state is recorded.
  const VoiceState seen = Seen(voice);
  Command c;
  c.op = Op::Pause;
  c.voice = voice;
  Send(c);
  if (seen == VoiceState::Playing || seen == VoiceState::Delayed) {
    main_[voice].want = VoiceState::Paused;
    main_[voice].stateSeq = seq_;
  }
}

void AudioMixer::Resume(int voice) {
  if (!Valid(voice)) return;
  const VoiceState seen = Seen(voice);
  Command c;
  c.op = Op::Resume;
  c.voice = voice;
  Send(c);
  if (seen == VoiceState::Paused) {
    main_[voice].want = VoiceState::Playing;
    main_[voice].stateSeq = seq_;
  }
}

void AudioMixer::SetVolume(int voice, float volume) {
  if (!Valid(voice)) return;
  Command c;
  c.op = Op::Volume;
  c.voice = voice;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  // stateSeq stays as it is, since a volume change does not alter the voice's state.
  Send(c);
}

void AudioMixer::SetLoop(int voice, bool loop) {
  if (!Valid(voice)) return;
  Command c;
  c.op = Op::Loop;
  c.voice = voice;
  c.loop = loop;
  Send(c);
}

bool AudioMixer::IsPlaying(int voice) {
  if (!Valid(voice)) return false;
  const VoiceState s = Seen(voice);
  return s == VoiceState::Playing || s == VoiceState::Delayed;
}

bool AudioMixer::IsPaused(int voice) {
  return Valid(voice) && Seen(voice) == VoiceState::Paused;
}

std::int64_t AudioMixer::Position(int voice) {
  if (!Valid(voice)) return 0;
  // As of the last mixed buffer; a Play or Stop still in the ring does not show here yet.
  return published_[voice].pos.load(std::memory_order_relaxed);
}

}  // namespace host
