// The song player's interface: load a song, play it at a position, speed and volume, report it.
#pragma once

#include <cstdint>
#include <string>

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;

  // Loads the song file at `path`; true when it can be played.
  virtual bool LoadMusicFile(const std::string& path) = 0;
  // Whether a refused LoadMusicFile means the file (true) rather than a missing player.
  virtual bool JudgesFiles() { return true; }
  // Why the last LoadMusicFile refused its file.
  virtual std::string LoadFailure() { return "the song player refused the file"; }
  virtual void ReleaseLoadedFile() = 0;
  // true plays, false pauses.
  virtual void SetPlayPause(bool play) = 0;
  virtual bool IsMusicPlaying() = 0;
  virtual void SetMusicLoop(bool loop) = 0;
  virtual void SetMusicPitch(float pitch) = 0;
  virtual double GetMusicPitch() = 0;
  // Seconds.
  virtual float GetMusicDuration() = 0;
  virtual double GetCurrentPlayedPositionMs() = 0;
  virtual float GetCurrentPlayedPositionSeconds() = 0;
  virtual void SetPlayPositionMs(std::int64_t timeMS, bool andStop) = 0;
  // 0..1.
  virtual float GetMusicVolume() = 0;
  virtual void SetMusicVolume(float vol) = 0;
  // Plays from the current position at this volume and speed factor.
  virtual void PlayWithVolumeAndSpeed(float volume, float tempo) = 0;
  // Plays from `timeMS` at this volume and speed factor.
  virtual void PlayAtPosition(std::int64_t timeMS, float volume, float tempo) = 0;
};
