// The sound part of the game screen's controller (InGameUIController): what the song does when a
// game is set up, when the start tile and each later tile are pressed, at game over and when the
// application is paused. The controller owns one of these and forwards to it.
#pragma once

#include "audio/TessaroSoundControl.hpp"
#include "song/Types.hpp"

class InGameSoundOperations {
 public:
  // The controller's sound controller (its field `audio1`); not owned.
  TessaroSoundControl* audio1 = nullptr;
  // Set by the scene set-up: the first good press then moves the song to its tile; only ever
  // cleared here.
  bool shouldRepositionAudio = false;

  // SetupInGameData: call Begin first and End last around the rest of the set-up.
  void BeginSetupInGameData();
  void EndSetupInGameData();
  // The start tile was pressed: the song starts once the first tile reaches the hit line.
  void PlaySoundStart();
  // A tile that is not a silent one was pressed well: the song plays on at `speed`, and the first
  // such press (with the reposition flag) anchors it to the tile.
  void PlaySound(const NoteData& noteData, float fromTime, float timeKeepSong, float speed);
  // Game over by a wrong press or a missed tile: the song goes on, muted.
  void ForceStopSound();
  // Application paused or resumed: the same, in both directions.
  void OnApplicationPause(bool paused);
  // Every frame of a running game, with the smoothed frame time.
  void Update(float smoothDeltaTime);
};
