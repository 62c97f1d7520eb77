// Scene navigation rules on top of the scene stack.
#include "menus/SceneManager.hpp"

#include <set>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "util/MessageBus.hpp"

std::map<std::string, MainMenuState, std::less<>> SceneManager::menuStateByScene;

void NoteUnsetHook(std::string_view name) {
  static std::set<std::string, std::less<>> noted;
  if (noted.count(name) != 0) return;
  noted.emplace(name);
  host::Log::Info("No " + std::string(name) + " is wired yet; the call is skipped");
}

void SceneManager::Initialize() {
  // A repeated call rebuilds the table from nothing, which also drops the entries OpenScreen
  // added.
  menuStateByScene.clear();
  for (Scenes s : {Scenes::HomeUI, Scenes::SettingUI, Scenes::SongList, Scenes::AchievementListUI,
                   Scenes::ChallengeListUI}) {
    menuStateByScene[GetName(s)] = MainMenuState::ShowAll;
  }
  menuStateByScene[GetName(Scenes::ResultUI)] = MainMenuState::ShowTopBar;
  for (Scenes s :
       {Scenes::MutilPlayer, Scenes::MainGame, Scenes::OnlineMainGame, Scenes::DailyLeaderBoard,
        Scenes::LeaderBoardAvatar, Scenes::LevelRanking, Scenes::OnBoarding}) {
    menuStateByScene[GetName(s)] = MainMenuState::HideAll;
  }
  // The flag keeps a second call from adding the listeners twice. Both capture this, so OnDestroy
  // has to remove them.
  if (!listening_) {
    focusListener_ = host::SceneStack::Instance().onSceneFocused.Add(
        [this](const std::string& name) { OnSceneOpened(name); });
    onProfileNotSaved_ = [this](const Message& /*message*/) {
      if (saveFailureShown_) return;
      saveFailureShown_ = true;
      // The reason (a system error, in English) is in the log; the player reads their language.
      OpenPopup(Scenes::MessageInviteFriends,
                MessageBoxDataModel(host::Localization::Instance().Get("save_failed"),
                                    [this] { saveFailureShown_ = false; }));
    };
    MessageBus::Instance()->Subscribe(MessageBusType::ProfileNotSaved, onProfileNotSaved_);
    listening_ = true;
  }
}

// HasInstance is asked first because the stack or the bus may already be gone at shutdown.
// Unsubscribe gets the same stored handler that was subscribed.
void SceneManager::OnDestroy() {
  if (listening_ && host::SceneStack::HasInstance()) {
    host::SceneStack::Instance().onSceneFocused.Remove(focusListener_);
  }
  if (listening_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::ProfileNotSaved, onProfileNotSaved_);
  }
  listening_ = false;
}

// Three paths lead to OnProgressChangeScene: the two game scenes wait in GameRoutine, playAnm
// waits in OpeningRoutine, and anything else changes at once. While a routine waits, pendingScene_
// holds its target.
void SceneManager::OpenScene(Scenes scene, std::any data, bool playAnm) {
  // The stack knows which screen is shown, whoever showed it.
  if (scene == pendingScene_ || GetName(scene) == host::SceneStack::Instance().currentScreen()) {
    return;
  }
  if (scene == Scenes::MainGame || scene == Scenes::OnlineMainGame) {
    if (services.stopBackgroundMusic) services.stopBackgroundMusic();
    pendingScene_ = scene;
    StartCoroutine(GameRoutine(scene, std::move(data)));
    return;
  }
  if (scene != Scenes::SplashScreen && services.playBackgroundMusic)
    services.playBackgroundMusic(3.0f);
  if (playAnm) {
    pendingScene_ = scene;
    StartCoroutine(OpeningRoutine(scene, std::move(data)));
  } else {
    OnProgressChangeScene(scene, data);
  }
}

void SceneManager::OpenScreen(std::string_view name, MainMenuState bars, std::any data) {
  auto& stack = host::SceneStack::Instance();
  if (name == stack.currentScreen()) return;
  if (stack.KindOf(name) != host::SceneKind::Screen) {
    host::Log::Error("Scene " + std::string(name) + " is not available");
    return;
  }
  // Written before ReplaceScreen so that the focus event, which reads this table, finds the entry.
  menuStateByScene[std::string(name)] = bars;
  if (services.playBackgroundMusic) services.playBackgroundMusic(3.0f);
  pendingScene_ = Scenes::END;
  if (!stack.ReplaceScreen(name, std::move(data))) return;
  BeforeScene = CurrentScene;
  // Not a value of the scene list: the stack's name is the only record of it.
  CurrentScene = Scenes::ScenesManager;
  if (services.logOpenScene) services.logOpenScene(std::string(name));
}

// The data is taken by value because the coroutine goes on after OpenScene has returned; a
// reference to that call's argument would dangle after the wait.
host::Routine SceneManager::GameRoutine(Scenes scene, std::any data) {
  if (CurrentScene != Scenes::SettingUI)
    MessageBus::Annouce(Message(MessageBusType::PlaySongAction));
  if (services.playGoToGameSound) services.playGoToGameSound();
  co_await host::WaitForSeconds{0.3f};
  // Cleared before the change itself, so a scene the stack refuses does not stay pending and block
  // later requests for it.
  pendingScene_ = Scenes::END;
  OnProgressChangeScene(scene, data);
}

// Listeners of onSceneChange hear of the change 0.12 seconds before the screen is replaced, and
// also when the stack then refuses the scene.
host::Routine SceneManager::OpeningRoutine(Scenes scene, std::any data) {
  onSceneChange.Invoke(scene);
  co_await host::WaitForSeconds{0.12f};
  pendingScene_ = Scenes::END;
  OnProgressChangeScene(scene, data);
}

void SceneManager::OnProgressChangeScene(Scenes scene, const std::any& data) {
  const std::string name = GetName(scene);
  // A scene the stack does not know changes nothing: the old screen stays and stays current.
  if (!host::SceneStack::Instance().IsRegistered(name)) {
    host::Log::Error("Scene " + name + " is not available");
    return;
  }
  // A pop-up is not a screen: the stack refuses it and the screen, so CurrentScene, stays.
  if (!host::SceneStack::Instance().ReplaceScreen(name, data)) {
    host::Log::Error("Scene " + name + " is not a screen; the current screen stays");
    return;
  }
  // Reached only when the screen was replaced. The old CurrentScene must be saved before it is
  // overwritten, and ResultScreenAd relies on it: with OFF_ADS_TUTORIAL at 1, going from
  // LeaderBoardAvatar to ResultUI asks for no ad, while going from MainGame to ResultUI does.
  BeforeScene = CurrentScene;
  CurrentScene = scene;
  if (services.logOpenScene) services.logOpenScene(name);
  if (scene == Scenes::ResultUI) ResultScreenAd();
  // SongList passes true and the other two false; the remaining screens leave the menu's song-list
  // setting as it was.
  if ((scene == Scenes::HomeUI || scene == Scenes::SongList || scene == Scenes::ChallengeListUI) &&
      isMenuReady && mainMenu != nullptr) {
    mainMenu->SetSonglist(scene == Scenes::SongList);
  }
}

void SceneManager::ResultScreenAd() {
  // The first result screen after a tutorial that ended in a real run shows no ad.
  if (host::Settings::GetInt("OFF_ADS_TUTORIAL", 1) != 1) {
    // Putting the value back to 1 makes the skip happen once: with 0 stored, this result screen
    // returns here and the next one goes on to the ad check.
    host::Settings::SetInt("OFF_ADS_TUTORIAL", 1);
    host::Settings::Save();
    return;
  }
  if (BeforeScene != Scenes::LeaderBoardAvatar && services.showFullScreenAd)
    services.showFullScreenAd();
}

// CurrentScene and BeforeScene stay untouched, since a pop-up lies over the screen. The opening is
// logged before the push, whatever comes of it.
void SceneManager::OpenPopup(Scenes popup, std::any data) {
  const std::string name = GetName(popup);
  if (services.logOpenScene) services.logOpenScene(name);
  host::SceneStack::Instance().PushPopup(name, std::move(data));
}

void SceneManager::CloseScene() {
  host::SceneStack::Instance().Close(false);
}

void SceneManager::LoadMenu() {
  host::SceneStack::Instance().LoadMenu(GetName(Scenes::MainMenu));
}

void SceneManager::LoadMenuFirst() {
  // Wrapped in std::string so that the any holds a string object; a bare literal would be stored
  // as a const char pointer, which a cast to std::string does not match.
  host::SceneStack::Instance().LoadMenu(GetName(Scenes::MainMenu), std::string("first"));
}

void SceneManager::SetLoadingVisible(bool visible) {
  if (visible) {
    host::SceneStack::Instance().ShowLoading(0.5f, 0.0f, {}, 0.5f);
  } else {
    host::SceneStack::Instance().HideLoading();
  }
}

void SceneManager::RegisterMenu(IMainMenu* menu) {
  mainMenu = menu;
  isMenuReady = true;
}

void SceneManager::OnSceneOpened(const std::string& sceneName) {
  SetupMainMenu(sceneName);
}

// Runs for each scene that gains focus. One without an entry, such as SplashScreen in Initialize's
// table, leaves the bars as last set. The pointer is tested as well as the flag because
// RegisterMenu raises the flag even for a null menu.
void SceneManager::SetupMainMenu(const std::string& sceneName) {
  if (!isMenuReady || mainMenu == nullptr) return;
  auto it = menuStateByScene.find(sceneName);
  if (it == menuStateByScene.end()) return;
  mainMenu->SetMenuState(it->second);
}
