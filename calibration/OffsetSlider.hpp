// The manual offset control: a bar from -200 to +200 ms that follows the finger or mouse.
#pragma once

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"
#include "host/ui/PointerHandler.hpp"

namespace host {
class ProgressBar;
}

class OffsetSlider : public host::Component, public host::PointerHandler {
 public:
  host::ProgressBar* bar = nullptr;
  // Heard on every change made by the player, with the new value.
  host::Event<float> onChanged;

  float value() const { return value_; }
  // Sets the value (kept within the limit, whole milliseconds) and moves the bar.
  void Set(float ms);

  void OnPointerDown(const host::PointerEvent& e) override;
  bool WantsDrag() const override { return true; }
  void OnDrag(const host::PointerEvent& e) override;

 private:
  void Follow(const host::PointerEvent& e);
  float value_ = 0.0f;
};
