// Opening the splash screen on the first frame.
#include "startup/sequence/ChordiaSceneManager.hpp"

#include "menus/SceneManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "startup/sequence/SplashScreenController.hpp"

// opened_ makes a repeated Start do nothing. The built-in texts and the splash registration come
// before OpenScene asks for that scene.
void ChordiaSceneManager::Start() {
  if (opened_) return;
  opened_ = true;
  GameSettingInitial::Instance()->LoadBuiltInLocalization();
  SplashScreenController::Register();
  SceneManager::Instance()->OpenScene(Scenes::SplashScreen);
}
