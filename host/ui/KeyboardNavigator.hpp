// Keyboard use of a screen or pop-up: arrows move a visible focus between its controls, Enter
// or Space presses the focused one. Back (Escape) stays with the scene stack.
#pragma once

#include <functional>
#include <vector>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {

class GameObject;
class UISprite;

class KeyboardNavigator : public Component {
 public:
  // Whether this navigator has the keys now (its scene is the top one); none: always.
  std::function<bool()> hasKeys;
  // Controls in focus order: objects with a Button, a Toggle or a TextInput.
  std::vector<GameObject*> items;
  // Controls per row: Up and Down move by a row, Left and Right by one.
  int columns = 1;
  // Fired with the index that took the focus (owners bring it into view).
  Event<int> onFocus;

  int focused() const { return focused_; }
  GameObject* focusedItem() const;
  // Moves the focus (clamped to the controls that are active; -1 clears it).
  void SetFocus(int index);
  void Move(int step);
  // Presses the focused control: clicks a button, flips a toggle, focuses a text field.
  bool Press();
  // Reads this frame's keys (called by Update; tests may call it after injecting keys).
  void HandleKeys();

  void Awake() override;
  void Update() override { HandleKeys(); }
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool Usable(int index) const;
  int focused_ = -1;
  UISprite* ring_ = nullptr;
};

}  // namespace host
