// Navigation calls as the menus and start-up answer them.
#include "startup/sequence/GameNavigation.hpp"

#include "host/core/Log.hpp"
#include "menus/SceneManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"

bool GameNavigation::SetupGameFont(const std::string& language) {
  // Testing for the instance first means Instance() is reached only once start-up's settings
  // exist.
  if (!GameSettingInitial::HasInstance()) return false;
  GameSettingInitial::Instance()->SetupGameFont(language);
  // True says that start-up's rule was applied, not that a font was found; that failure is logged
  // inside the call.
  return true;
}

bool GameNavigation::MainMenuAnimationTrigger(const std::string& trigger) {
  IMainMenu* menu = SceneManager::HasInstance() ? SceneManager::Instance()->mainMenu : nullptr;
  if (menu == nullptr) {
    if (!toldNoMenu_) host::Log::Info("No main menu animation to hide");
    // Set once and not reset, so repeated triggers without a menu log a single line.
    toldNoMenu_ = true;
    return false;
  }
  return menu->AnimationTrigger(trigger);
}
