// Keeps the song in step with the presses of a run: speed, anchoring to a tile's place, the
// sound window after each press, muting at game over, and the tutorial's volume and pauses.
#pragma once

#include <vector>

#include "host/core/Component.hpp"
#include "song/Types.hpp"

class TessaroSoundControl : public host::Component {
 public:
  // A sound window is open (opened by PlaySound, closed by ProcessUpdate or ForceStopSound).
  bool isPlay = false;
  // Real seconds since the window was (re)opened.
  float timePass = 0.0f;
  // Real seconds the open window lasts, before the end margin.
  float timeEnd = 0.0f;
  // Speed factor of the window (clamped gameplay speed times the tile's segment speed); -1 after
  // Setup.
  float noteSpeed = -1.0f;
  // Song seconds of the loaded song, read at Setup (-1 with no song).
  float timeClip = 0.0f;
  // The tile of the last PlaySound.
  NoteData noteData;

  void Setup();
  void ResetOnStart();
  // After `delay` seconds of game time (at once when not positive): PlayLevelBGM().
  void PlayLevelBGM(float delay);
  // Plays from the current position at full volume and normal speed.
  void PlayLevelBGM();
  void SetSpeedAndVolume(float speed, float volume);
  // Anchors the song to the tile `data` at game time `fromTime`: keeps it when it is close
  // enough and the window is about to end, otherwise moves it there.
  void PlaySound(const NoteData& data, float fromTime, float timeKeepSong, float speed);
  // Advances the open window by `deltaTime` real seconds.
  void ProcessUpdate(float deltaTime);
  float GetTimeSmoothBegin() const;
  float GetTimeSmoothEnd() const;
  // Song seconds now playing.
  float GetTimeInPlayNow();
  float GetCurrentClipTime() const { return timeClip; }
  // Does nothing.
  void SetTempo(float pitch);
  // The song goes on, muted.
  void ForceStopSound();
  void PauseForTutorial();
  void PlayForTutorial();
  // Moves the volume by `deltaVolum`, never below 0 (no upper bound).
  void ChangeVolumForTutorial(float deltaVolum);

  // Song seconds of game time `fromTime`, given the song's segment start times and speeds: each
  // segment's span of game time lasts its span divided by its speed.
  static double GameTimeToSongTime(float fromTime, const std::vector<float>& clip,
                                   const std::vector<float>& speed);
};
