// The login prompt shown on the way back from results: log in to the social network, or close.
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class KeyboardNavigator;
}  // namespace host

class LoginMessagePopup : public host::SceneController {
 public:
  host::Button* loginButton = nullptr;
  host::Button* closeButton = nullptr;
  host::KeyboardNavigator* keys = nullptr;

  void OnLogin();
  void OnClose();

  static host::SceneController* Build(host::GameObject& root);
};
