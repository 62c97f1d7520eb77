// The board with its song side, built once and started for each run: one path for the game
// screen and for the developer's --play runs.
#pragma once

#include "gameplay/GameBoard.hpp"

class BoardStart {
 public:
  // Builds the board and the sound controller that plays the loaded song with it. The board's
  // controllers are process-wide, so a process builds one.
  static GameBoard Build();
  // A new run: the menu music stops, the go-to-game cue plays, the first tiles go on the board
  // and touches are let in.
  static void StartRun(GameBoard& board);
};
