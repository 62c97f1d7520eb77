// The sound part of the game screen's controller (InGameUIController): what the song does when a
// game is set up, when the start tile and each later tile are pressed, at game over and while
// the board's clock stands still. The controller owns one of these and forwards to it.
#pragma once

#include <functional>

#include "audio/TessaroSoundControl.hpp"
#include "song/Types.hpp"

// Where the board is, read from the lowest tile still to be pressed.
struct BoardClock {
  float gameTime = 0.0f;  // game time of the level at the perfect line (loop-relative)
  int tileIndex = -1;     // level index of that tile
  float speed = 1.0f;     // the run's speed
  float pace = 1.0f;      // game seconds the board moves per second (segment factor x speed)
};

// What a good press did to the song, for whoever measures it.
struct PressSound {
  const NoteData* note = nullptr;
  float fromTime = 0.0f;    // the tile's game time
  bool anchored = false;    // the press moved the song to the tile
  double beforeMs = 0.0;    // the song's position just before an anchoring press
  bool wasPlaying = false;  // the song was playing then (not ended, not waiting to start)
};

class InGameSoundOperations {
 public:
  // The controller's sound controller (its field `audio1`); not owned.
  TessaroSoundControl* audio1 = nullptr;
  // When set, the next good press moves the song to its tile. Set by the scene set-up, at the
  // start of every run and loop, and whenever the board's clock stood still while the song ran.
  bool shouldRepositionAudio = false;
  // Reads the board's clock; false when no tile is there to read it from. Without it the song
  // starts after the catalogue's lead-in time.
  std::function<bool(BoardClock&)> boardClock;
  // Told after the sound requests of every good press.
  std::function<void(const PressSound&)> onPressSound;

  // SetupInGameData: call Begin first and End last around the rest of the set-up.
  void BeginSetupInGameData();
  void EndSetupInGameData();
  // The start tile was pressed: the song starts so that it reaches the first tile's note when
  // that tile reaches the perfect line.
  void PlaySoundStart();
  // A tile that is not a silent one was pressed well: the song plays on at `speed`, and the first
  // press of a run or a loop (or after the clock stood still) anchors it to the tile.
  void PlaySound(const NoteData& noteData, float fromTime, float timeKeepSong, float speed);
  // Game over by a wrong press or a missed tile: the song goes on, muted.
  void ForceStopSound();
  // A continue was bought: its first good press anchors the song again.
  void OnContinue() { shouldRepositionAudio = true; }
  // The run is held (the window lost focus or was minimised): the song pauses with it.
  void HoldForPause();
  // The run goes on after its count-in: the song resumes where it was paused.
  void ResumeAfterPause();
  // Every frame of a running game, with the smoothed frame time, before the board moves (the
  // board then stands where it stood when the song's output last moved on).
  void Update(float smoothDeltaTime);

  bool startPending() const { return startPending_; }

 private:
  // Starts a song that waits for the board once the board reaches it.
  void TryStartInStep();
  void StartInStep(const BoardClock& clock);
  void FollowBoardPace();
  bool startPending_ = false;
  float tempo_ = 1.0f;                // the tempo last asked of the song
  bool catchingUp_ = false;           // the board is making up a long frame, faster than the clock
  float catchUpExcess_ = 0.0f;        // how much longer than a frame the board's next move is (s)
  bool correcting_ = false;           // bringing a drifted song back to the board
  float normalFrame_ = 1.0f / 60.0f;  // the real length of the last ordinary frame
  bool heldForPause_ = false;
};
