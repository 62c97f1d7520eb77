// Tap area presses with their input time.
#include "calibration/TapPad.hpp"

#include "host/input/Input.hpp"

void TapPad::OnPointerDown(const host::PointerEvent& e) {
  double time = -1.0;
  for (const host::Touch& t : host::Input::touches()) {
    if (t.fingerId == e.fingerId && t.phase == host::TouchPhase::Began) time = t.time;
  }
  if (onTap) onTap(time);
}
