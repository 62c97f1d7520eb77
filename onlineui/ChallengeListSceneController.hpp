// The challenge screen ("ChallengeListUI"): the three modes with their bests, the online-mode
// button when the configuration allows it.
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class GameObject;
}  // namespace host

class ChallengeListView;

class ChallengeListSceneController : public host::SceneController {
 public:
  static host::SceneController* Build(host::GameObject& root);

  void OnShown() override;
  void OnHidden() override;

  ChallengeListView* list = nullptr;
  host::GameObject* onlineButton = nullptr;
};
