// The game's one entry to the song player: loading, playing, speed, volume and position.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/Singleton.hpp"
#include "util/Result.hpp"

class TessaroNativeAudio : public host::Singleton<TessaroNativeAudio> {
 public:
  // True when the song can be played; else the song player's reason.
  Result<bool> LoadMusicPlayer(const std::string& filePath);
  // False when no song player is there, so a refused load says nothing about the file.
  bool SongPlayerJudgesFiles();
  void ReleaseOldData();
  // Seconds; -1 with no song loaded.
  float GetClipLength();
  float GetCurrentVolume();
  // Song seconds.
  float GetCurrentTimeInClip();
  bool IsPlay();
  // Note the sense: true pauses, false plays.
  void SetPlayOrPause(bool isPause);
  // Does nothing.
  void PlayMuteAtStart();
  void PlayAtPosition(std::int64_t timeMS, float volume, float pitch);
  void PlayChangePitchAndVolume(float volume, float pitch);
  void HostChangePitch(float pitch);
  void HostChangeVolume(float volume);
  void PlayWithVolumeAndSpeed(float volume, float tempo);

 private:
  friend class host::Singleton<TessaroNativeAudio>;
  TessaroNativeAudio() = default;
};
