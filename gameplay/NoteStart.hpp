// The start tile: its press begins the run and starts the song.
#pragma once

#include "gameplay/NoteSimple.hpp"

class NoteStart : public NoteSimple {
 public:
  void Press(TouchCover* cover, int mode) override;
  // Shown again, opaque, clickable and not finished, for a new run.
  void ResetForNewGame();
};
