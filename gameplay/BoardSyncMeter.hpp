// Measures how well the song keeps step with the board: at every good press, the song player's
// own position against where the song should be for the pressed tile at that moment.
#pragma once

#include <vector>

#include "audio/InGameSoundOperations.hpp"

class InGameUIController;

class BoardSyncMeter {
 public:
  struct Summary {
    int presses = 0;               // presses measured
    double medianMs = 0.0;         // median of the signed errors, ms of song (positive: song ahead)
    double maxMs = 0.0;            // largest error either way, ms of song
    int anchors = 0;               // presses that moved the song to their tile
    double maxAnchorJumpMs = 0.0;  // largest such move of a playing song, ms
  };

  // Listens to the board's good presses from now on (one meter per board).
  void Attach(InGameUIController& board);
  // Forgets what was measured.
  void Clear();
  Summary Summarise() const;
  const std::vector<double>& errors() const { return errors_; }

  // Where the song should be (song seconds) for the tile at game time `fromTime`, pressed
  // `pastLine` board units past the perfect line on a board moving `distancePerSecond` units per
  // second of game time: its song time plus the play delay, moved with the board.
  static double ExpectedSongSeconds(float fromTime, float pastLine, float distancePerSecond);

 private:
  void Record(const PressSound& press);
  InGameUIController* board_ = nullptr;
  std::vector<double> errors_;
  int anchors_ = 0;
  double maxJump_ = 0.0;
};
