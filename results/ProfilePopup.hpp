// The profile pop-up ("ProfilePopup"): name, avatar and global rank when logged in to the
// social network, crowns, stars, level and the experience towards the next level.
#pragma once

#include <any>

#include "host/scene/SceneController.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class ProgressBar;
class Widget;
}  // namespace host

class ProfilePopup : public host::SceneController {
 public:
  host::Widget* profileBlock = nullptr;
  host::Label* nameLabel = nullptr;
  host::Label* rankLabel = nullptr;
  host::Label* crownLabel = nullptr;
  host::Label* starLabel = nullptr;
  host::Label* levelLabel = nullptr;
  host::Label* expLabel = nullptr;
  host::ProgressBar* expBar = nullptr;
  host::Button* loginButton = nullptr;
  host::Widget* waiting = nullptr;
  host::Button* closeButton = nullptr;

  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;
  void LoadInfo();
  void LoginFacebook();
  void OnFBLoginFailed(const Message& m);
  void OnLoggedinStatusChanged(const Message& m);

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  void Listen(bool on);
  MessageHandler failed_ = [this](const Message& m) { OnFBLoginFailed(m); };
  MessageHandler changed_ = [this](const Message& m) { OnLoggedinStatusChanged(m); };
  bool listening_ = false;
};
