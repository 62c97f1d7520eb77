// The tutorial offer after a poor first run: learn with the tutorial, or carry on.
#pragma once

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
}

class BadMessagePopup : public host::SceneController {
 public:
  host::Button* tutorialButton = nullptr;
  host::Button* okayButton = nullptr;

  // The tutorial on the first song; the offer is not made again.
  void OnTutorialClicked();
  // The pop-up closes.
  void OnOkayClick();

  static host::SceneController* Build(host::GameObject& root);
};
