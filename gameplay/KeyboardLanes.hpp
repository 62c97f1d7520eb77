// Keyboard play: four lane keys press the lane at the perfect line as a finger would.
#pragma once

#include <array>

#include "host/input/Input.hpp"

class InGameUIController;

class KeyboardLanes {
 public:
  // D F J K by default (by key position, so any layout works).
  static constexpr std::array<host::Key, 4> kDefaultKeys{host::Key::D, host::Key::F, host::Key::J,
                                                         host::Key::K};
  std::array<host::Key, 4> keys = kDefaultKeys;
  // Finger ids used for the lanes, apart from real fingers and the mouse (0).
  static constexpr int kFirstFinger = 1000;

  // Queues this frame's lane touches on the board: a key going down begins a touch in its lane
  // at the perfect line, holding it keeps the touch, letting go ends it.
  void Poll(InGameUIController& board);
  // Screen point of a lane at the perfect line.
  static host::Vec2 LanePoint(InGameUIController& board, int lane);
};
