// Builds the game screen's board in code: cameras, board roots, tile pools, the perfect line,
// the score and award rows, the effects, and wires them to the board controllers.
#pragma once

#include <memory>

#include "host/core/GameObject.hpp"

class BoardBackdrop;
class ChordiaGamePlay;
class InGameUIController;
class TessaroSoundControl;
class TileFactory;

struct GameBoard {
  host::GameObject* root = nullptr;
  InGameUIController* board = nullptr;
  ChordiaGamePlay* stream = nullptr;
  TileFactory* factory = nullptr;  // owned by the board's root object
  BoardBackdrop* backdrop = nullptr;

  // Builds everything under a new root object (destroyed with the scene). `sound` may be null:
  // the board then plays silently.
  static GameBoard Build(TessaroSoundControl* sound);

  // Puts the first tiles of a new run on the board and lets touches in (what the game scene
  // does when a run starts).
  void StartRun();
};
