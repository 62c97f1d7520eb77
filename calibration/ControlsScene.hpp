// The keys and display screen: rebinding of the four lanes and the pause (keys and controller
// buttons, a code bound elsewhere is refused), the frame-rate cap, the frames-per-second
// readout and the opt-in choice of difficulty band per song.
#pragma once

#include <array>
#include <string>

#include "gameplay/KeyBindings.hpp"
#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class Label;
}  // namespace host

class ControlsScene : public host::SceneController {
 public:
  static constexpr const char* kName = "ControlsUI";
  static host::SceneController* Build(host::GameObject& root);

  // Waits for the next key (or, with `button`, controller button) for `action`.
  void Listen(BoundAction action, bool button);
  // Binds `code` to the action being listened for; the refusal's text when refused.
  std::string Offer(int code);
  bool listening() const { return listening_; }
  const KeyBindings& bindings() const { return bindings_; }
  const std::string& message() const { return message_; }

  void OnShown() override;
  void OnKeyBack() override;
  void Update() override;

  static constexpr int kActions = KeyBindings::kActions;
  std::array<host::Label*, kActions> keyLabels{};
  std::array<host::Label*, kActions> buttonLabels{};
  host::Label* messageLabel = nullptr;
  host::Button* frameRateButton = nullptr;
  host::Button* fpsButton = nullptr;
  host::Button* bandButton = nullptr;

 private:
  void ShowBindings();
  void ShowOptions();
  KeyBindings bindings_;
  bool listening_ = false;
  bool listenButton_ = false;
  BoundAction action_ = BoundAction::Lane1;
  std::string message_;
  bool refused_ = false;  // the message says why a key was refused
};
