// Buttons and toggles (with exclusive groups).
#pragma once

#include <vector>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"
#include "host/ui/PointerHandler.hpp"

namespace host {

class GameObject;

// A click target on a widget object. While pressed the object shrinks a little.
class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  float pressedScale = 0.95f;
  Event<> onClick;

  // Runs the click as if the player tapped it (ignored when not interactable or inactive).
  void Click();
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool inside) override;
  void OnClick(const PointerEvent& e) override;
  void OnDisable() override;

 private:
  bool pressed_ = false;
  Vec3 restScale_{1, 1, 1};
};

class ToggleGroup;

// An on/off switch; in a group, turning one on turns the others off.
class Toggle : public Component, public PointerHandler {
 public:
  bool interactable = true;
  // Shown while on (a tick, a highlighted tab); may be none.
  GameObject* checkmark = nullptr;
  // Shown while off; may be none.
  GameObject* offMark = nullptr;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Sets the state; listeners hear of a change only when `notify`.
  void Set(bool on, bool notify = true);
  void SetGroup(ToggleGroup* group);
  ToggleGroup* group() const { return group_; }
  // Shows the marks for the current state (after the marks were assigned).
  void ShowMarks();

  void OnClick(const PointerEvent& e) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
};

class ToggleGroup : public Component {
 public:
  // When false, tapping the toggle that is on keeps it on (tabs).
  bool allowSwitchOff = false;
  const std::vector<Toggle*>& toggles() const { return toggles_; }
  Toggle* ActiveToggle() const;
  void OnDestroy() override;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnedOn(Toggle* t);
  std::vector<Toggle*> toggles_;
};

}  // namespace host
