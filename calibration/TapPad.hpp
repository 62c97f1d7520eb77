// The calibration's tap area: a press on it (finger or mouse) is a tap at the press's own time.
#pragma once

#include <functional>

#include "host/core/Component.hpp"
#include "host/ui/PointerHandler.hpp"

class TapPad : public host::Component, public host::PointerHandler {
 public:
  // Called with the press's time on the clock's real seconds (negative: not known).
  std::function<void(double)> onTap;
  void OnPointerDown(const host::PointerEvent& e) override;
};
