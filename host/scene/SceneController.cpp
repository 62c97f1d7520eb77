// Default scene-controller behaviour.
#include "host/scene/SceneController.hpp"

#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"

namespace host {

// Answers the back key: a pop-up closes the stack's top pop-up, other kinds click their back
// button, if set.
void SceneController::OnKeyBack() {
  if (kind_ == SceneKind::Popup) {
    SceneStack::Instance().Close();
  } else if (backButton != nullptr) {
    backButton->Click();
  }
}

}  // namespace host
