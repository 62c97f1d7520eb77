// The notifications pop-up: the weekly reward and the battle notices (the online entry only
// with online challenges on).
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class Grid;
class KeyboardNavigator;
}  // namespace host

class NotificationsPopup : public host::SceneController {
 public:
  host::Button* weeklyEntry = nullptr;
  host::Button* battleEntry = nullptr;
  host::Button* onlineEntry = nullptr;
  host::Button* closeButton = nullptr;
  host::Grid* list = nullptr;
  host::KeyboardNavigator* keys = nullptr;

  void OnSet(const std::any& data) override;
  void OnWeeklyReward();
  void OnBattle();
  void Close();

  static host::SceneController* Build(host::GameObject& root);
};
