// The song player backend that drives the native library LowLatencyPlayer, opened by name.
#pragma once

#include <memory>
#include <string>

#include "audio/IAudioPlayer.hpp"
#include "audio/NativeLibrary.hpp"
#include "host/core/Singleton.hpp"

namespace host {
class Engine;
}

class NativeAudioPlayer : public host::MonoSingleton<NativeAudioPlayer>, public IAudioPlayer {
 public:
  // The native library's name.
  static constexpr const char* LIB = "LowLatencyPlayer";
  // Opens this name or path instead of LIB in players created afterwards (tools, tests); empty
  // restores LIB.
  static void SetLibraryOverride(std::string nameOrPath);

  // True after a successful load.
  bool isLoad = false;

  // Creation: reads the engine's audio output and initialises the library with it.
  void Awake() override;
  void OnApplicationFocus(bool focused) override;

  bool LoadMusicFile(const std::string& path) override;
  // True once the song player library is there to judge a file.
  bool JudgesFiles() override;
  // The library's own reason (GetLastError), or that there is no library.
  std::string LoadFailure() override;
  void ReleaseLoadedFile() override;
  void SetPlayPause(bool isPlay) override;
  bool IsMusicPlaying() override;
  void SetMusicLoop(bool value) override;
  // The pitch reaches the library truncated toward zero.
  void SetMusicPitch(float pitch) override;
  double GetMusicPitch() override;
  float GetMusicDuration() override;
  double GetCurrentPlayedPositionMs() override;
  float GetCurrentPlayedPositionSeconds() override;
  void SetPlayPositionMs(std::int64_t timeMS, bool andStop) override;
  float GetMusicVolume() override;
  void SetMusicVolume(float volume) override;
  void PlayWithVolumeAndSpeed(float volume, float tempo) override;
  void PlayAtPosition(std::int64_t timeMS, float volume, float tempo) override;

  double GetCurrentSpeed();
  // Where the song is heard instead of the sound device (before a song is loaded: switching
  // drops it). Stepped: the song moves only by StepOutput, for runs on the game's virtual clock.
  // Silent: a silent output that plays in real time on its own. False when the library has no
  // such output.
  bool UseSteppedOutput();
  // The stepped output, moved on at the start of every frame of `engine` by the frame's real
  // duration (virtual time in headless runs): the song hears exactly the game's clock.
  bool UseSteppedOutputDrivenBy(host::Engine& engine);
  bool UseSilentOutput();
  // Whether the song is heard at all: false on a silent or stepped output (no sound device, or
  // a headless run), true on a device or when the library cannot tell.
  bool HeardOnADevice();
  // Stepped output: plays `seconds` of the song's output now. Returns the frames played.
  long long StepOutput(double seconds);
  void HostChangeVolume(float volume);
  void PlayMuteAtStart();

 private:
  // False, with the "No music loaded" warning, before a successful load.
  bool Loaded();
  audio_detail::NativeLibrary& lib();

  std::unique_ptr<audio_detail::NativeLibrary> lib_;
  void* stepFn_ = nullptr;
};
