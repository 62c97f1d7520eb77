// The rating prompt shown on the way back from results: rate now, later, or never again.
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class KeyboardNavigator;
}  // namespace host

class RateMessagePopup : public host::SceneController {
 public:
  host::Button* rateNow = nullptr;
  host::Button* later = nullptr;
  host::Button* closeButton = nullptr;
  host::KeyboardNavigator* keys = nullptr;

  // "rating" becomes "CLOSED".
  void OnRateNow();
  // "rating" becomes "LATER" unless it is "CLOSED" already.
  void OnLater();
  // "rating" becomes "CLOSED".
  void OnClose();
  void OnKeyBack() override { OnClose(); }

  static host::SceneController* Build(host::GameObject& root);
};
