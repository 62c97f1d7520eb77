// A player for headless runs and demos: watches the board every frame and presses each tile at
// a chosen moment (perfect, early, late) through injected touches or lane keys, holds long
// tiles, and can miss or press wrong on purpose.
#pragma once

#include <array>
#include <vector>

#include "host/core/Component.hpp"

class InGameUIController;
class NoteSimple;

class BoardTestPlayer : public host::Component {
 public:
  enum class Route { Touches, LaneKeys };
  Route route = Route::Touches;
  // Distance (board units) of the tile's centre past the perfect line at the press: 0 is
  // perfect, negative is early (the tile not yet at the line), positive is late.
  float pressOffset = 0.0f;
  // Each row's press lands up to this far (board units) either side of pressOffset, drawn from
  // the board's random numbers: a sloppy player.
  float pressJitter = 0.0f;
  // Leave the press with this number (1-based, counting presses) undone, and every one of its
  // multiples: the run ends by a miss, and again after each continue.
  int missAtPress = 0;
  // On this press, touch an empty column of the tile's row instead: a wrong press.
  int wrongAtPress = 0;
  // Start the run by pressing the start tile.
  bool pressStart = true;

  // While the tutorial waits on a guided tile: tap it this many seconds after the stop, and
  // again every kTutorialRetap seconds while it still waits (a negative delay: never).
  float tutorialTapDelay = 0.0f;
  static constexpr float kTutorialRetap = 0.25f;
  int tutorialTaps = 0;  // taps made on guided tiles

  int presses = 0;    // tiles pressed so far
  int holdsDone = 0;  // long tiles held to their end

  BoardTestPlayer();
  // Presses the start tile again when it next waits (a new run on the same board).
  void PressStartAgain() { started_ = false; }
  void Update() override;

 private:
  static constexpr int kFirstFinger = 11;
  void Down(InGameUIController& board, int lane, const NoteSimple* tile);
  void Up(InGameUIController& board, int lane);
  bool started_ = false;
  std::array<const NoteSimple*, 4> held_{};  // long tile held in each lane
  std::vector<const NoteSimple*> injected_;
  std::vector<const NoteSimple*> injectedNow_;
  float offset_ = 0.0f;  // where the next row's press lands
  bool offsetDrawn_ = false;
  float tutorialWait_ = 0.0f;  // seconds the current tutorial stop has lasted
  float nextTutorialTap_ = 0.0f;
};
