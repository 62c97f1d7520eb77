// Default scene-controller behaviour.
#include "host/scene/SceneController.hpp"

#include "host/scene/SceneStack.hpp"

namespace host {

void SceneController::OnKeyBack() {
  if (kind_ == SceneKind::Popup) SceneStack::Instance().Close();
}

}  // namespace host
