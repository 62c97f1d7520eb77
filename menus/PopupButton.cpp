// Pop-up buttons.
#include "menus/PopupButton.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "menus/SceneManager.hpp"

// Turns a tap into a SceneManager call. Awake subscribes to the Button on the same object, if
// there is one, and the handler reads popupScene at tap time, so it can still be set after Awake.
void PopupButton::Awake() {
  if (auto* button = gameObject().GetComponent<host::Button>()) {
    button->onClick.Add([this] { OpenSpecifiedPopup(); });
  }
}

void PopupButton::OpenSpecifiedPopup() {
  SceneManager* manager = SceneManager::Instance();
  if (manager->CurrentScene == Scenes::MutilPlayer) return;
  if (popupScene == Scenes::LeaderBoardAvatar) {
    manager->OpenScene(Scenes::LeaderBoardAvatar, {}, false);
  } else {
    manager->OpenPopup(popupScene, {});
  }
}
