// The pop-up that introduces the daily quests.
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
}

class IntroQuests : public host::SceneController {
 public:
  host::Button* closeButton = nullptr;

  void CloseScene();

  static host::SceneController* Build(host::GameObject& root);
};
