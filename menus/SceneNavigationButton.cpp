// Tab navigation.
#include "menus/SceneNavigationButton.hpp"

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "menus/SceneManager.hpp"

void SceneNavigationButton::Awake() {
  if (auto* button = gameObject().GetComponent<host::Button>()) {
    button->onClick.Add([this] { OnClick(); });
  }
}

// A tap on the tab already shown still plays the sound; it is OpenScene that refuses the change.
void SceneNavigationButton::OnClick() {
  SceneManager* manager = SceneManager::Instance();
  if (manager->CurrentScene == Scenes::ResultUI || manager->CurrentScene == Scenes::MainGame)
    return;
  manager->providers.menuSound().PlayTabChange();
  manager->OpenScene(navigateTo, {}, true);
  timeStart = static_cast<float>(host::Time::time());
}

// Goes without OnClick's scene check, sound and timer restart.
void SceneNavigationButton::NavigateToSpecifiedScene() {
  SceneManager::Instance()->OpenScene(navigateTo, {}, true);
}

void SceneNavigationButton::Update() {
  if (toggleMenu == nullptr || !toggleMenu->isOn()) return;
  const float now = static_cast<float>(host::Time::time());
  // With timeStart at 12 and the default 10 seconds, the pulse comes on the first frame past 22
  // and starts the wait anew, as a tap does.
  if (now - timeStart > timeShowEffect) {
    if (effectClickMenu) effectClickMenu();
    timeStart = now;
  }
}
