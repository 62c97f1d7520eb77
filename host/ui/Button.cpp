// Button and toggle behaviour.
#include "host/ui/Button.hpp"

#include <algorithm>

#include "host/core/GameObject.hpp"
#include "host/ui/Widget.hpp"

namespace host {

// Turns pointer events into button clicks and toggle changes, and keeps grouped toggles exclusive.
// A click fires only while the button is interactable, active and its widget takes input, whether
// it comes from a pointer or from code. Toggles and their group point at each other, so both sides
// unlink on destruction.
void Button::Click() {
  if (!interactable || !isActiveAndEnabled() || !Widget::TakesInput(gameObject())) return;
  onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent& /*e*/) {
  // A repeated press is ignored, or the shrunken scale would be saved as the rest scale.
  if (!interactable || pressed_) return;
  pressed_ = true;
  restScale_ = gameObject().localScale;
  gameObject().localScale = restScale_ * pressedScale;
}

void Button::OnPointerUp(const PointerEvent& /*e*/, bool /*inside*/) {
  if (!pressed_) return;
  pressed_ = false;
  gameObject().localScale = restScale_;
}

void Button::OnClick(const PointerEvent& /*e*/) {
  Click();
}

// Restores the scale when disabled mid-press; a later pointer-up then finds nothing to undo.
void Button::OnDisable() {
  if (pressed_) {
    pressed_ = false;
    gameObject().localScale = restScale_;
  }
}

void Toggle::Awake() {
  ShowMarks();
}

void Toggle::Set(bool on, bool notify) {
  // Stops repeat notifications. The state changes before the group is told, so the group sees this
  // toggle as on.
  if (on == isOn_) return;
  isOn_ = on;
  ShowMarks();
  if (on && group_ != nullptr) group_->TurnedOn(this);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_ == group) return;
  if (group_ != nullptr) group_->Unregister(this);
  group_ = group;
  if (group_ != nullptr) {
    group_->Register(this);
    // A toggle that joins while on switches the group's others off.
    if (isOn_) group_->TurnedOn(this);
  }
}

void Toggle::OnClick(const PointerEvent& /*e*/) {
  if (!interactable) return;
  // The active toggle of such a group can only go off by turning another on.
  if (isOn_ && group_ != nullptr && !group_->allowSwitchOff) return;
  Set(!isOn_);
}

void Toggle::OnDestroy() {
  SetGroup(nullptr);
}

void Toggle::ShowMarks() {
  if (checkmark != nullptr) checkmark->SetActive(isOn_);
  if (offMark != nullptr) offMark->SetActive(!isOn_);
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_) {
    if (t->isOn()) return t;
  }
  return nullptr;
}

void ToggleGroup::Register(Toggle* t) {
  toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end());
}

void ToggleGroup::TurnedOn(Toggle* on) {
  for (Toggle* t : toggles_) {
    if (t != on && t->isOn()) t->Set(false);
  }
}

void ToggleGroup::OnDestroy() {
  // Cleared directly, since SetGroup would erase from the list being walked.
  for (Toggle* t : toggles_) t->group_ = nullptr;
  toggles_.clear();
}

}  // namespace host
