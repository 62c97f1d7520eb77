// The single entry for moving between screens and pop-ups: replaces the screen, stacks pop-ups,
// loads the main menu, shows the loading overlay, reports openings and sets the menu's bars.
#pragma once

#include <any>
#include <map>
#include <string>

#include "host/core/Singleton.hpp"
#include "host/ui/Event.hpp"
#include "menus/GameProviders.hpp"
#include "menus/MainMenuState.hpp"
#include "menus/Scenes.hpp"
#include "util/MessageBus.hpp"

class SceneManager : public host::MonoSingleton<SceneManager> {
 public:
  Scenes CurrentScene = Scenes::ScenesManager;
  Scenes BeforeScene = Scenes::ScenesManager;
  IMainMenu* mainMenu = nullptr;
  bool isMenuReady = false;
  host::Event<Scenes> onSceneChange;
  // What the screens call in other parts; main sets the real providers at start.
  GameProviders providers;

  // Scene name -> bars of the main menu for that screen.
  static std::map<std::string, MainMenuState, std::less<>> menuStateByScene;

  // Fills the bar table and listens for scenes gaining focus (once, at start-up).
  void Initialize();
  // Opening the screen already shown (on the stack) or already on its way changes nothing.
  void OpenScene(Scenes scene, std::any data = {}, bool playAnm = false);
  // A screen of the game's own outside the scene list (by its registered name), through the
  // same path; `bars` is how the main menu's bars stand on it.
  void OpenScreen(std::string_view name, MainMenuState bars = MainMenuState::HideAll,
                  std::any data = {});
  void OpenPopup(Scenes popup, std::any data = {});
  // Closes the top pop-up (fading out, no callback).
  void CloseScene();
  void LoadMenu();
  void LoadMenuFirst();
  void SetLoadingVisible(bool visible);
  void RegisterMenu(IMainMenu* menu);
  void OnSceneOpened(const std::string& sceneName);
  void SetupMainMenu(const std::string& sceneName);

  void Awake() override;
  void OnDestroy() override;

 private:
  host::Routine GameRoutine(Scenes scene, std::any data);
  host::Routine OpeningRoutine(Scenes scene, std::any data);
  void OnProgressChangeScene(Scenes scene, const std::any& data);
  void ResultScreenAd();
  host::Event<const std::string&>::Id focusListener_ = 0;
  bool listening_ = false;
  // A failed save of the player's record is told to the player, once until a save succeeds.
  MessageHandler onProfileNotSaved_;
  // What lower layers ask on the bus: a screen, the loading overlay, a message box.
  MessageHandler onSceneRequest_, onLoadingRequest_, onMessageBoxRequest_;
  bool requestsListening_ = false;
  bool saveFailureShown_ = false;
  // A change waiting in a routine, so a second tap on the same target does not stack another.
  Scenes pendingScene_ = Scenes::END;
};
