// The song player the game talks to: forwards every call, unchanged, to the selected backend.
#pragma once

#include "audio/IAudioPlayer.hpp"
#include "host/core/Singleton.hpp"

class LLAudioPlayer : public host::MonoSingleton<LLAudioPlayer>, public IAudioPlayer {
 public:
  // The backend: the NativeAudioPlayer singleton, fetched when the component starts (or at the
  // first call, should one come before that).
  IAudioPlayer* currentPlayer = nullptr;

  void Start() override;
  // Puts another backend in place (a test double, a tool). Not owned.
  void SetCurrentPlayer(IAudioPlayer* player) { currentPlayer = player; }

  bool LoadMusicFile(const std::string& path) override { return Player().LoadMusicFile(path); }
  bool JudgesFiles() override { return Player().JudgesFiles(); }
  std::string LoadFailure() override { return Player().LoadFailure(); }
  void ReleaseLoadedFile() override { Player().ReleaseLoadedFile(); }
  void SetPlayPause(bool play) override { Player().SetPlayPause(play); }
  bool IsMusicPlaying() override { return Player().IsMusicPlaying(); }
  void SetMusicLoop(bool loop) override { Player().SetMusicLoop(loop); }
  void SetMusicPitch(float pitch) override { Player().SetMusicPitch(pitch); }
  double GetMusicPitch() override { return Player().GetMusicPitch(); }
  float GetMusicDuration() override { return Player().GetMusicDuration(); }
  double GetCurrentPlayedPositionMs() override { return Player().GetCurrentPlayedPositionMs(); }
  float GetCurrentPlayedPositionSeconds() override {
    return Player().GetCurrentPlayedPositionSeconds();
  }
  void SetPlayPositionMs(std::int64_t timeMS, bool andStop) override {
    Player().SetPlayPositionMs(timeMS, andStop);
  }
  float GetMusicVolume() override { return Player().GetMusicVolume(); }
  void SetMusicVolume(float vol) override { Player().SetMusicVolume(vol); }
  void PlayWithVolumeAndSpeed(float volume, float tempo) override {
    Player().PlayWithVolumeAndSpeed(volume, tempo);
  }
  void PlayAtPosition(std::int64_t timeMS, float volume, float tempo) override {
    Player().PlayAtPosition(timeMS, volume, tempo);
  }

 private:
  IAudioPlayer& Player();
};
