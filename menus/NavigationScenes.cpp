// Scene registration for the navigation pop-ups.
#include "menus/NavigationScenes.hpp"

#include "host/scene/SceneStack.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/Scenes.hpp"

// Ties scene names to their builders on the shared scene stack. It must run before these scenes
// are opened, because SceneManager rejects a screen name the stack does not know.
void RegisterNavigationScenes() {
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::MessageBoxPopup), host::SceneKind::Popup,
                 MessageBoxController::Build);
  stack.Register(GetName(Scenes::MessageInviteFriends), host::SceneKind::Popup,
                 MessageInviteFriends::Build);
  stack.Register(GetName(Scenes::SSEmpty), host::SceneKind::Screen, nullptr);
}
