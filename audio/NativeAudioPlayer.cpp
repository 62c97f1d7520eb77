// The song player backend that drives the native library LowLatencyPlayer, opened by name.
#include "audio/NativeAudioPlayer.hpp"

#include <charconv>
#include <cmath>

#include "host/audio/AudioMixer.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"

namespace {

// A function-local static is built on its first use, so an override can be set from code that runs
// before this file's own globals would be ready.
std::string& LibraryOverride() {
  static std::string name;
  return name;
}

// Shortest text that reads back as the same float ("1.7", "0.5", "1").
std::string Number(double value) {
  // The cast to float keeps the text short: 1.7f widened to double would otherwise print as
  // 1.7000000476837158. to_chars writes no terminating zero, so the string is cut at result.ptr.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  return std::string(buffer, result.ptr);
}

// Fills the marks {0}, {1} and so on by position, one occurrence each: "volume {0}, pitch {1}"
// with "1" and "1.7" becomes "volume 1, pitch 1.7". A value without a mark in the text is dropped.
std::string Format(std::string text, std::initializer_list<std::string> values) {
  int index = 0;
  for (const std::string& value : values) {
    std::string mark = "{";
    mark.append(std::to_string(index++)).append("}");
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

// Handed to the library as a plain C callback, hence a free function without state.
void ForwardLog(int level, const char* text) {
  const host::LogLevel levels[] = {host::LogLevel::Debug, host::LogLevel::Info,
                                   host::LogLevel::Warning, host::LogLevel::Error};
  // Levels outside the table are clamped, so -2 logs as Debug and 7 as Error, and a null text
  // becomes an empty message instead of a crash in the string conversion.
  host::Log::Write(levels[level < 0 ? 0 : level > 3 ? 3 : level], text != nullptr ? text : "");
}

}  // namespace

void NativeAudioPlayer::SetLibraryOverride(std::string nameOrPath) {
  LibraryOverride() = std::move(nameOrPath);
}

// The override is read once, when the first call creates the library object. A name set later has
// no effect on this player, because lib_ is kept for its whole life.
audio_detail::NativeLibrary& NativeAudioPlayer::lib() {
  if (lib_ == nullptr) {
    lib_ = std::make_unique<audio_detail::NativeLibrary>(
        LibraryOverride().empty() ? std::string(LIB) : LibraryOverride());
  }
  return *lib_;
}

void NativeAudioPlayer::Awake() {
  const host::AudioOutputConfiguration config = host::AudioMixer::Configuration();
  host::Log::Info(
      Format("Initializing audio with sample rate of {0}, buffer size {1}",
             {std::to_string(config.sampleRate), std::to_string(config.dspBufferSize)}));
  using SetLog = void(void (*)(int, const char*));
  // The log callback goes in before Initialize, so that whatever the library reports while
  // initialising already reaches the game's log. The quiet lookup lets a library without this
  // function pass with no warning.
  if (auto* setLog = reinterpret_cast<SetLog*>(lib().FindQuietly("LLP_SetLogFunction"))) {
    setLog(&ForwardLog);
  }
  // The function type given to Get must match the library's C signature, since the compiler cannot
  // check a call through a looked-up address. The rate passed is doubled, so a configured 48000
  // arrives as 96000; the stepped and silent outputs get it undoubled.
  if (auto* fn = lib().Get<void(int, int)>("Initialize")) {
    fn(2 * config.sampleRate, config.dspBufferSize);
  }
}

void NativeAudioPlayer::OnApplicationFocus(bool focused) {
  if (auto* fn = lib().Get<void(int)>("SetFocus")) fn(focused ? 1 : 0);
}

bool NativeAudioPlayer::Loaded() {
  if (!isLoad) host::Log::Warning("No music loaded");
  return isLoad;
}

bool NativeAudioPlayer::LoadMusicFile(const std::string& path) {
  host::Log::Info("Loading sound file in native at path " + path);
  auto* fn = lib().Get<int(const char*)>("LoadMusic");
  // A refused file also clears the flag of an earlier successful load, so the calls guarded by
  // Loaded() stop until another load succeeds.
  isLoad = fn != nullptr && fn(path.c_str()) != 0;
  return isLoad;
}

std::string NativeAudioPlayer::LoadFailure() {
  // Checked first, because without the library GetLastError is missing too and the failure would
  // be blamed on the file.
  if (lib().Get<int(const char*)>("LoadMusic") == nullptr) return "no song player library";
  auto* fn = lib().Get<const char*()>("GetLastError");
  const char* reason = fn != nullptr ? fn() : nullptr;
  if (reason == nullptr || *reason == '\0') return "the song player refused the file";
  return reason;
}

bool NativeAudioPlayer::JudgesFiles() {
  return lib().Get<int(const char*)>("LoadMusic") != nullptr;
}

void NativeAudioPlayer::ReleaseLoadedFile() {
  if (auto* fn = lib().Get<void()>("Release")) fn();
}

void NativeAudioPlayer::SetPlayPause(bool isPlay) {
  if (!Loaded()) return;
  if (host::Log::Wants(host::LogLevel::Debug)) {
    host::Log::Debug(std::string("Set native play pause: ") + (isPlay ? "true" : "false"));
  }
  if (auto* fn = lib().Get<void(int)>("PlayPause")) fn(isPlay ? 1 : 0);
}

bool NativeAudioPlayer::IsMusicPlaying() {
  if (!Loaded()) return false;
  auto* fn = lib().Get<int()>("IsPlaying");
  return fn != nullptr && fn() != 0;
}

void NativeAudioPlayer::SetMusicLoop(bool value) {
  if (auto* fn = lib().Get<void(int)>("SetLoop")) fn(value ? 1 : 0);
}

void NativeAudioPlayer::SetMusicPitch(float pitch) {
  if (!Loaded()) return;
  if (host::Log::Wants(host::LogLevel::Debug)) {
    host::Log::Debug("Changing pitch to: " + Number(pitch));
  }
  // 1.7 becomes 1 and -0.5 becomes 0. NaN, infinity and magnitudes from 1e9 up become 0, because
  // converting a double that does not fit an int is undefined.
  const double truncated = std::trunc(static_cast<double>(pitch));
  const int value =
      std::isfinite(truncated) && std::fabs(truncated) < 1e9 ? static_cast<int>(truncated) : 0;
  if (auto* fn = lib().Get<void(int)>("SetPitch")) fn(value);
}

double NativeAudioPlayer::GetMusicPitch() {
  if (!Loaded()) return 1.0;
  auto* fn = lib().Get<double()>("GetCurrentPitch");
  return fn != nullptr ? fn() : 1.0;
}

float NativeAudioPlayer::GetMusicDuration() {
  // Tests isLoad directly to give its own warning. The -1 tells an unknown length from a real one;
  // a reported 183500 ms returns 183.5.
  if (!isLoad) {
    host::Log::Warning("No music, can't get clip length");
    return -1.0f;
  }
  auto* fn = lib().Get<double()>("GetDurationMs");
  return fn != nullptr ? static_cast<float>(fn() / 1000.0) : -1.0f;
}

double NativeAudioPlayer::GetCurrentPlayedPositionMs() {
  if (!Loaded()) return 0.0;
  auto* fn = lib().Get<double()>("GetCurrentPositionMs");
  return fn != nullptr ? fn() : 0.0;
}

float NativeAudioPlayer::GetCurrentPlayedPositionSeconds() {
  if (!Loaded()) return 0.0f;
  auto* fn = lib().Get<double()>("GetCurrentPositionMs");
  return fn != nullptr ? static_cast<float>(fn() / 1000.0) : 0.0f;
}

// Not guarded by Loaded(): the position is passed on even when no song has been loaded, as are the
// loop flag and SetMusicVolume.
void NativeAudioPlayer::SetPlayPositionMs(std::int64_t timeMS, bool andStop) {
  if (auto* fn = lib().Get<void(double, int)>("SetPositionMs")) {
    fn(static_cast<double>(timeMS), andStop ? 1 : 0);
  }
}

float NativeAudioPlayer::GetMusicVolume() {
  if (!Loaded()) return 1.0f;
  auto* fn = lib().Get<float()>("GetVolume");
  return fn != nullptr ? fn() : 1.0f;
}

void NativeAudioPlayer::SetMusicVolume(float volume) {
  if (auto* fn = lib().Get<void(float)>("SetVolume")) fn(volume);
}

void NativeAudioPlayer::PlayWithVolumeAndSpeed(float volume, float tempo) {
  if (!Loaded()) return;
  if (host::Log::Wants(host::LogLevel::Debug)) {
    host::Log::Debug(Format("Play with volume {0}, pitch {1}", {Number(volume), Number(tempo)}));
  }
  if (auto* fn = lib().Get<void(float, float)>("PlayWithVolumeAndTempo")) fn(volume, tempo);
}

void NativeAudioPlayer::PlayAtPosition(std::int64_t timeMS, float volume, float tempo) {
  if (!Loaded()) return;
  if (host::Log::Wants(host::LogLevel::Debug)) {
    host::Log::Debug(Format("Calling play at position {0}, volume {1}, pitch {2}",
                            {std::to_string(timeMS), Number(volume), Number(tempo)}));
  }
  if (auto* fn = lib().Get<void(double, float, float, float)>("PlayAtPositionWithVolumeAndTempo")) {
    fn(static_cast<double>(timeMS), volume, tempo, 250.0f);
  }
}

bool NativeAudioPlayer::UseSteppedOutput() {
  const host::AudioOutputConfiguration config = host::AudioMixer::Configuration();
  using Open = void(int, int);
  // Not finding the function is an ordinary answer here, reported by the return value, so the
  // lookup is quiet.
  auto* fn = reinterpret_cast<Open*>(lib().FindQuietly("LLP_UseSteppedSink"));
  if (fn == nullptr) return false;
  fn(config.sampleRate, config.dspBufferSize);
  // Switching the output drops the song, so the flag must fall with it; callers have to load again
  // before playing.
  isLoad = false;
  return true;
}

bool NativeAudioPlayer::UseSteppedOutputDrivenBy(host::Engine& engine) {
  if (!UseSteppedOutput()) return false;
  // The hook captures nothing and asks for the singleton on every frame, so it does nothing once
  // the player is gone.
  engine.AddPhaseHook(host::FramePhase::Input, [] {
    if (NativeAudioPlayer::HasInstance()) {
      NativeAudioPlayer::Instance()->StepOutput(host::Time::unscaledDeltaTime());
    }
  });
  return true;
}

bool NativeAudioPlayer::UseSilentOutput() {
  const host::AudioOutputConfiguration config = host::AudioMixer::Configuration();
  using Open = void(int, int);
  auto* fn = reinterpret_cast<Open*>(lib().FindQuietly("LLP_UseSilentSink"));
  if (fn == nullptr) return false;
  fn(config.sampleRate, config.dspBufferSize);
  isLoad = false;
  return true;
}

bool NativeAudioPlayer::HeardOnADevice() {
  using Info = void(int*, int*, int*, int*);
  auto* fn = reinterpret_cast<Info*>(lib().FindQuietly("LLP_GetOutputInfo"));
  if (fn == nullptr) return true;
  int kind = 0;
  // Only the kind is wanted, so null is passed for the other three results. kind starts at 0,
  // which counts as a device if the library leaves it untouched.
  fn(&kind, nullptr, nullptr, nullptr);
  constexpr int kDevice = 1;  // LLP_SINK_DEVICE
  constexpr int kNone = 0;    // nothing opened yet: the device is what opens
  return kind == kDevice || kind == kNone;
}

long long NativeAudioPlayer::StepOutput(double seconds) {
  using Step = long long(double);
  // Keeps the address for the per-frame calls. While it is null the lookup repeats, which stays
  // cheap because NativeLibrary remembers failed lookups as well.
  if (stepFn_ == nullptr) stepFn_ = lib().FindQuietly("LLP_Step");
  return stepFn_ != nullptr ? reinterpret_cast<Step*>(stepFn_)(seconds) : 0;
}

double NativeAudioPlayer::GetCurrentSpeed() {
  if (!Loaded()) return 0.0;
  auto* fn = lib().Get<double()>("GetCurrentTempo");
  return fn != nullptr ? fn() : 0.0;
}

// Reaches the same library function as SetMusicVolume, but only once a song is loaded.
void NativeAudioPlayer::HostChangeVolume(float volume) {
  if (!Loaded()) return;
  if (auto* fn = lib().Get<void(float)>("SetVolume")) fn(volume);
}

void NativeAudioPlayer::PlayMuteAtStart() {
  Loaded();
}
