// Keyboard and controller play: four lane keys (or buttons) press the lane at the perfect line
// as a finger would, at the moment the key went down, and any of them (or Space, Enter)
// presses the start tile while it waits.
#pragma once

#include <array>

#include "gameplay/KeyBindings.hpp"
#include "host/input/Input.hpp"

class InGameUIController;

class KeyboardLanes {
 public:
  // D F J K by default (by key position, so any layout works).
  static constexpr std::array<host::Key, 4> kDefaultKeys{host::Key::D, host::Key::F, host::Key::J,
                                                         host::Key::K};
  // The player's keys and buttons (read from the settings store when the board is built).
  KeyBindings bindings = KeyBindings::Load();
  // Keys that only press the start tile.
  static constexpr std::array<host::Key, 2> kStartKeys{host::Key::Space, host::Key::Return};
  // Finger ids used for the lanes, apart from real fingers and the mouse (0); the start keys
  // use the one after the lanes.
  static constexpr int kFirstFinger = 1000;
  static constexpr int kStartFinger = kFirstFinger + 4;

  // Queues this frame's lane touches on the board: a key going down begins a touch in its lane
  // at the perfect line, holding it keeps the touch, letting go ends it. While the start tile
  // waits for its press, a key going down touches the start tile instead, wherever it is.
  void Poll(InGameUIController& board);
  // Screen point of a lane at the perfect line.
  static host::Vec2 LanePoint(InGameUIController& board, int lane);
  // Screen point of the middle of the start tile, when it is on the board and can be pressed.
  static bool StartPoint(InGameUIController& board, host::Vec2* point);
};
