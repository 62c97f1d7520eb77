// The player's keys and game controller buttons for the four lanes and the pause, kept in the
// settings store; a key or button already bound to another action is refused.
#pragma once

#include <array>
#include <string>

#include "gameplay/Types.hpp"
#include "host/input/Input.hpp"

class KeyBindings {
 public:
  static constexpr int kActions = static_cast<int>(BoundAction::Count);
  // D F J K and Escape; on a controller the d-pad's left and down, A and B, and Start.
  static constexpr std::array<int, kActions> kDefaultKeys{7, 9, 13, 14, 41};
  static constexpr std::array<int, kActions> kDefaultButtons{
      host::Input::kGamepadBase + 13, host::Input::kGamepadBase + 12, host::Input::kGamepadBase,
      host::Input::kGamepadBase + 1, host::Input::kGamepadBase + 6};

  std::array<int, kActions> keys = kDefaultKeys;
  std::array<int, kActions> buttons = kDefaultButtons;

  // The stored bindings; a stored set that is out of range or binds one code twice is
  // replaced by the defaults (logged), so play never starts with a lane nobody can press.
  static KeyBindings Load();
  void Save() const;

  // Binds `code` (a scancode, or a controller button from Input::kGamepadBase) to `action`, as
  // its key or its button by the code's kind. Empty when done; otherwise why it was refused
  // (the code is bound to another action, or is no key the game can read) and nothing changes.
  std::string Bind(BoundAction action, int code);
  void ResetToDefaults();

  // The action a code is bound to, or BoundAction::Count.
  BoundAction ActionOf(int code) const;
  // The key or button of an action as a player reads it ("D", "Escape", "Pad A").
  static std::string CodeName(int code);
  static std::string ActionName(BoundAction action);
  static bool IsButton(int code) { return code >= host::Input::kGamepadBase; }

  // The pause's key or button went down this frame.
  bool PausePressed() const;
};
