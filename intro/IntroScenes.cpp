// Scene registration for the intro scenes.
#include "intro/IntroScenes.hpp"

#include "host/scene/SceneStack.hpp"
#include "intro/BadMessagePopup.hpp"
#include "intro/IntroQuests.hpp"
#include "intro/OnBoarding.hpp"
#include "menus/Scenes.hpp"

// Ties each intro scene's name to its kind and its Build function. A scene is looked up by name,
// so this has to run before one of them is opened.
void RegisterIntroScenes() {
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::OnBoarding), host::SceneKind::Screen, OnBoarding::Build);
  stack.Register(GetName(Scenes::BadMessagePopup), host::SceneKind::Popup, BadMessagePopup::Build);
  stack.Register(GetName(Scenes::IntroQuest), host::SceneKind::Popup, IntroQuests::Build);
}
