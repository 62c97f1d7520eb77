// The start tile: its press begins the run and starts the song.
#pragma once

#include "gameplay/NoteSimple.hpp"

class NoteStart : public NoteSimple {
 public:
  // Always starts (or resumes) the run; the first press also starts the song and hides the tile.
  PressResult Press(TouchCover* cover, int mode) override;
  TileKind Kind() const override { return TileKind::Start; }
  // Shown again, opaque, clickable and not finished, for a new run.
  void ResetForNewGame();
};
