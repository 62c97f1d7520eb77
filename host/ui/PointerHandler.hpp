// What a component implements to receive touches routed by the interface (see UISystem).
#pragma once

#include "host/core/Math.hpp"

namespace host {

class Camera;

struct PointerEvent {
  int fingerId = 0;
  Vec2 screen{};      // pixels
  Vec2 world{};       // interface units, through the camera that found the widget
  Vec2 worldDelta{};  // movement since the last event of this finger
  const Camera* camera = nullptr;
};

// Touches go to the first handler on the widget hit or its ancestors. A press followed by a
// release over the same handler is a click; moving further than a few pixels hands the finger to
// the nearest handler that wants drags (a scroll view), and the press is cancelled.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  // `inside`: released over this handler (false when moved off, dragged away or cancelled).
  virtual void OnPointerUp(const PointerEvent& /*e*/, bool /*inside*/) {}
  virtual void OnClick(const PointerEvent& /*e*/) {}
  virtual bool WantsDrag() const { return false; }
  virtual void OnDragStart(const PointerEvent& /*e*/) {}
  virtual void OnDrag(const PointerEvent& /*e*/) {}
  virtual void OnDragEnd(const PointerEvent& /*e*/) {}
  // Mouse wheel over the handler: `notches` > 0 when turned away from the player (scroll up).
  virtual bool WantsScroll() const { return false; }
  virtual void OnScroll(const PointerEvent& /*e*/, float /*notches*/) {}
};

}  // namespace host
