// The game's record of one finger: its phase and screen position, keyed by finger id.
#pragma once

#include "host/core/Math.hpp"
#include "host/input/Input.hpp"

class TouchCover {
 public:
  TouchCover() = default;
  explicit TouchCover(int id) : fingerId(id) {}

  host::TouchPhase phase = host::TouchPhase::Canceled;
  host::Vec3 position{};  // screen pixels, z = 0
  int fingerId = 0;
  // When the finger went down, on the clock's real seconds; negative: at the frame's start.
  double time = -1.0;

  void Reset() {}
};
