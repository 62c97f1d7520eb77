// Focus movement and the focus ring.
#include "host/ui/KeyboardNavigator.hpp"

#include <algorithm>
#include <cmath>

#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

void KeyboardNavigator::Awake() {
  ring_ = ui::Create<UISprite>(&gameObject(), "FocusRing");
  ring_->style.kind = ShapeKind::Rounded;
  ring_->style.cornerRadius = 14.0f;
  ring_->color = {1.0f, 0.82f, 0.25f, 0.4f};
  ring_->raycastTarget = false;
  ring_->sortingOrder = 50;
  ring_->gameObject().SetActive(false);
}

bool KeyboardNavigator::Usable(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  const GameObject* item = items[static_cast<std::size_t>(index)];
  return item != nullptr && !item->IsDestroying() && item->activeInHierarchy();
}

GameObject* KeyboardNavigator::focusedItem() const {
  return Usable(focused_) ? items[static_cast<std::size_t>(focused_)] : nullptr;
}

void KeyboardNavigator::SetFocus(int index) {
  if (index < 0 || items.empty()) {
    focused_ = -1;
    return;
  }
  if (index >= static_cast<int>(items.size())) index = static_cast<int>(items.size()) - 1;
  focused_ = index;
  onFocus.Invoke(index);
}

void KeyboardNavigator::Move(int step) {
  if (items.empty() || step == 0) return;
  if (!Usable(focused_)) {
    // The first press shows the focus on the first (or last) usable control.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const int k = step > 0 ? i : static_cast<int>(items.size()) - 1 - i;
      if (Usable(k)) return SetFocus(k);
    }
    return;
  }
  for (int k = focused_ + step; k >= 0 && k < static_cast<int>(items.size()); k += step) {
    if (Usable(k)) return SetFocus(k);
  }
}

bool KeyboardNavigator::Press() {
  GameObject* item = focusedItem();
  if (item == nullptr) return false;
  if (auto* field = item->GetComponent<TextInput>()) {
    field->Focus();
    return true;
  }
  if (auto* toggle = item->GetComponent<Toggle>()) {
    if (!toggle->interactable) return false;
    toggle->Set(!toggle->isOn() ||
                (toggle->group() != nullptr && !toggle->group()->allowSwitchOff));
    return true;
  }
  if (auto* button = item->GetComponent<Button>()) {
    if (!button->interactable) return false;
    button->Click();
    return true;
  }
  return false;
}

void KeyboardNavigator::HandleKeys() {
  if (hasKeys && !hasKeys()) return;
  // A text field being typed in keeps the keys (its Return ends the typing).
  if (TextInput::Focused() != nullptr) return;
  const int row = columns > 0 ? columns : 1;
  if (Input::GetKeyDown(Key::Down)) Move(row);
  if (Input::GetKeyDown(Key::Up)) Move(-row);
  if (row > 1 && Input::GetKeyDown(Key::Right)) Move(1);
  if (row > 1 && Input::GetKeyDown(Key::Left)) Move(-1);
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) Press();
}

void KeyboardNavigator::LateUpdate() {
  GameObject* item = focusedItem();
  auto* w = item != nullptr ? item->GetComponent<Widget>() : nullptr;
  // A text box being typed in shows its caret; the ring would lie over the text.
  const TextInput* typing = TextInput::Focused();
  const bool typingHere =
      typing != nullptr && item != nullptr &&
      (&typing->gameObject() == item || item->GetComponentInChildren<TextInput>() == typing);
  const bool show = w != nullptr && (!hasKeys || hasKeys()) && !typingHere;
  if (!show) {
    if (ring_->gameObject().activeSelf()) ring_->gameObject().SetActive(false);
    return;
  }
  if (!ring_->gameObject().activeSelf()) ring_->gameObject().SetActive(true);
  // The ring stays this navigator's own object (a control may go away); it is laid over the
  // control's rectangle in world units every frame, so it follows a scrolling list.
  const WorldRect r = w->worldRect();
  const Vec3 scale = gameObject().lossyScale();
  const float sx = scale.x != 0.0f ? std::fabs(scale.x) : 1.0f;
  const float sy = scale.y != 0.0f ? std::fabs(scale.y) : 1.0f;
  ring_->size = {r.width() / sx + 12.0f, r.height() / sy + 12.0f};
  // Round like the pills and rows it marks (a square control keeps small corners).
  ring_->style.cornerRadius = std::min(ring_->size.x, ring_->size.y) * 0.5f;
  ring_->gameObject().SetPosition({(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f, 0.0f});
}

void KeyboardNavigator::OnDisable() {
  if (ring_ != nullptr && !ring_->IsDestroying()) ring_->gameObject().SetActive(false);
}

}  // namespace host
