// Stored lane and pause bindings, their defaults and the rule that refuses a conflict.
#include "gameplay/KeyBindings.hpp"

#include <SDL.h>

#include <iterator>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"

namespace {

// One settings key per action and kind: "KEYBIND_1".."KEYBIND_4", "KEYBIND_PAUSE" and the
// same with "PADBIND_".
std::string StoreKey(bool button, int action) {
  // The stored number is one above the action's index, so action 0 on a controller is "PADBIND_1".
  // Changing this format would leave players' saved bindings unread.
  std::string key = button ? "PADBIND_" : "KEYBIND_";
  key += action == static_cast<int>(BoundAction::Pause) ? std::string("PAUSE")
                                                        : std::to_string(action + 1);
  return key;
}

// Zero is refused along with negatives, since SDL uses 0 for an unknown scancode. The range stops
// where controller codes begin, which lets one int carry either kind.
bool ValidKey(int code) {
  return code > 0 && code < host::Input::kGamepadBase;
}
// A controller code is kGamepadBase plus the SDL button index. The upper bound is exclusive
// because SDL_CONTROLLER_BUTTON_MAX is the number of buttons, not a button.
bool ValidButton(int code) {
  return code >= host::Input::kGamepadBase &&
         code < host::Input::kGamepadBase + SDL_CONTROLLER_BUTTON_MAX;
}

// Each pair is compared once, as j starts after i; five codes need ten comparisons.
template <std::size_t N>
bool Distinct(const std::array<int, N>& codes) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (codes[i] == codes[j]) return false;
    }
  }
  return true;
}

}  // namespace

// Keys and buttons are judged separately, so a bad controller set doesn't cost the player a good
// key set. A bad set is replaced whole, because putting a default in for one code could clash with
// another stored code. The settings store isn't changed here.
KeyBindings KeyBindings::Load() {
  KeyBindings b;
  bool keysOk = true;
  bool buttonsOk = true;
  for (int i = 0; i < kActions; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // An action with nothing stored takes its own default, which can clash with a stored code:
    // with 9 stored for lane 1 and nothing for lane 2, both get 9 and the key set falls back to
    // the defaults.
    b.keys[at] = host::Settings::GetInt(StoreKey(false, i), kDefaultKeys[at]);
    b.buttons[at] = host::Settings::GetInt(StoreKey(true, i), kDefaultButtons[at]);
    keysOk = keysOk && ValidKey(b.keys[at]);
    buttonsOk = buttonsOk && ValidButton(b.buttons[at]);
  }
  if (!keysOk || !Distinct(b.keys)) {
    host::Log::Error("The stored lane keys are not usable; the default keys are used");
    b.keys = kDefaultKeys;
  }
  if (!buttonsOk || !Distinct(b.buttons)) {
    host::Log::Error("The stored controller buttons are not usable; the default buttons are used");
    b.buttons = kDefaultButtons;
  }
  return b;
}

// Writes both kinds for every action, including those still at their defaults, and saves the store
// once after the loop.
void KeyBindings::Save() const {
  for (int i = 0; i < kActions; ++i) {
    host::Settings::SetInt(StoreKey(false, i), keys[static_cast<std::size_t>(i)]);
    host::Settings::SetInt(StoreKey(true, i), buttons[static_cast<std::size_t>(i)]);
  }
  host::Settings::Save();
}

// Changes only this object; the new binding reaches the store when Save is called.
std::string KeyBindings::Bind(BoundAction action, int code) {
  const int index = static_cast<int>(action);
  if (index < 0 || index >= kActions) return "There is no such action to bind";
  const bool button = IsButton(code);
  if (button ? !ValidButton(code) : !ValidKey(code)) {
    return "That is no key or button the game can read";
  }
  // Rebinding an action to the code it already holds passes, because the holder is then the action
  // itself. With the default keys, binding lane 1 to 9 is refused with "F is already bound to lane
  // 2".
  const BoundAction holder = ActionOf(code);
  if (holder != BoundAction::Count && holder != action) {
    return CodeName(code) + " is already bound to " + ActionName(holder);
  }
  (button ? buttons : keys)[static_cast<std::size_t>(index)] = code;
  return {};
}

void KeyBindings::ResetToDefaults() {
  keys = kDefaultKeys;
  buttons = kDefaultButtons;
}

// Searches only the set of the code's own kind. The first match wins; Load and Bind keep the codes
// within a set distinct.
BoundAction KeyBindings::ActionOf(int code) const {
  const auto& codes = IsButton(code) ? buttons : keys;
  for (int i = 0; i < kActions; ++i) {
    if (codes[static_cast<std::size_t>(i)] == code) return static_cast<BoundAction>(i);
  }
  return BoundAction::Count;
}

std::string KeyBindings::CodeName(int code) {
  if (IsButton(code)) {
    // SDL_GameControllerButton order.
    static constexpr const char* kNames[] = {"A",
                                             "B",
                                             "X",
                                             "Y",
                                             "Back",
                                             "Guide",
                                             "Start",
                                             "Left stick",
                                             "Right stick",
                                             "Left shoulder",
                                             "Right shoulder",
                                             "up",
                                             "down",
                                             "left",
                                             "right"};
    const int button = code - host::Input::kGamepadBase;
    // The table covers indexes 0 to 14; a later button is named by its index, such as "Pad button
    // 15".
    if (button >= 0 && button < static_cast<int>(std::size(kNames))) {
      return std::string("Pad ") + kNames[button];
    }
    return "Pad button " + std::to_string(button);
  }
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
  // SDL gives an empty name for a scancode it can't name, so the number is shown to keep messages
  // readable.
  if (name == nullptr || *name == '\0') return "Key " + std::to_string(code);
  return name;
}

std::string KeyBindings::ActionName(BoundAction action) {
  switch (action) {
    case BoundAction::Lane1:
      return "lane 1";
    case BoundAction::Lane2:
      return "lane 2";
    case BoundAction::Lane3:
      return "lane 3";
    case BoundAction::Lane4:
      return "lane 4";
    case BoundAction::Pause:
      return "pause";
    // Count stands for no action and shares the text below with values outside the enum.
    case BoundAction::Count:
      break;
  }
  return "nothing";
}

// Button codes go through the same query as scancodes; their kGamepadBase offset keeps the two
// kinds apart.
bool KeyBindings::PausePressed() const {
  const auto at = static_cast<std::size_t>(BoundAction::Pause);
  return host::Input::GetKeyDownByScancode(keys[at]) ||
         host::Input::GetKeyDownByScancode(buttons[at]);
}
