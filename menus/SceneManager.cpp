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

void SceneManager::Initialize() {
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

void SceneManager::Awake() {
  onSceneRequest_ = [this](const Message& message) {
    if (const auto* scene = std::any_cast<Scenes>(&message.data)) {
      OpenScene(*scene);
    } else {
      host::Log::Error("A screen was asked for without naming one");
    }
  };
  onLoadingRequest_ = [this](const Message& message) {
    const auto* visible = std::any_cast<bool>(&message.data);
    SetLoadingVisible(visible != nullptr && *visible);
  };
  onMessageBoxRequest_ = [this](const Message& message) {
    if (const auto* box = std::any_cast<MessageBoxDataModel>(&message.data)) {
      OpenPopup(Scenes::MessageBoxPopup, *box);
    }
  };
  MessageBus* bus = MessageBus::Instance();
  bus->Subscribe(MessageBusType::OpenSceneRequest, onSceneRequest_);
  bus->Subscribe(MessageBusType::LoadingOverlayRequest, onLoadingRequest_);
  bus->Subscribe(MessageBusType::MessageBoxRequest, onMessageBoxRequest_);
  requestsListening_ = true;
}

void SceneManager::OnDestroy() {
  if (requestsListening_ && MessageBus::HasInstance()) {
    MessageBus* bus = MessageBus::Instance();
    bus->Unsubscribe(MessageBusType::OpenSceneRequest, onSceneRequest_);
    bus->Unsubscribe(MessageBusType::LoadingOverlayRequest, onLoadingRequest_);
    bus->Unsubscribe(MessageBusType::MessageBoxRequest, onMessageBoxRequest_);
  }
  requestsListening_ = false;
  if (listening_ && host::SceneStack::HasInstance()) {
    host::SceneStack::Instance().onSceneFocused.Remove(focusListener_);
  }
  if (listening_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::ProfileNotSaved, onProfileNotSaved_);
  }
  listening_ = false;
}

void SceneManager::OpenScene(Scenes scene, std::any data, bool playAnm) {
  // The stack knows which screen is shown, whoever showed it.
  if (scene == pendingScene_ || GetName(scene) == host::SceneStack::Instance().currentScreen()) {
    return;
  }
  if (scene == Scenes::MainGame || scene == Scenes::OnlineMainGame) {
    providers.menuSound().StopBackgroundMusic();
    pendingScene_ = scene;
    StartCoroutine(GameRoutine(scene, std::move(data)));
    return;
  }
  if (scene != Scenes::SplashScreen) providers.menuSound().PlayBackgroundMusic(3.0f);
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
  menuStateByScene[std::string(name)] = bars;
  providers.menuSound().PlayBackgroundMusic(3.0f);
  pendingScene_ = Scenes::END;
  if (!stack.ReplaceScreen(name, std::move(data))) return;
  BeforeScene = CurrentScene;
  // Not a value of the scene list: the stack's name is the only record of it.
  CurrentScene = Scenes::ScenesManager;
  providers.analytics().LogOpenScene(std::string(name));
}

host::Routine SceneManager::GameRoutine(Scenes scene, std::any data) {
  if (CurrentScene != Scenes::SettingUI)
    MessageBus::Annouce(Message(MessageBusType::PlaySongAction));
  providers.menuSound().PlayGoToGame();
  co_await host::WaitForSeconds{0.3f};
  pendingScene_ = Scenes::END;
  OnProgressChangeScene(scene, data);
}

host::Routine SceneManager::OpeningRoutine(Scenes scene, std::any data) {
  onSceneChange.Invoke(scene);
  co_await host::WaitForSeconds{0.12f};
  pendingScene_ = Scenes::END;
  OnProgressChangeScene(scene, data);
}

void SceneManager::OnProgressChangeScene(Scenes scene, const std::any& data) {
  const std::string name = GetName(scene);
  host::SceneStack& stack = host::SceneStack::Instance();
  // A scene the stack does not know changes nothing: the old screen stays and stays current.
  if (!stack.IsRegistered(name)) {
    host::Log::Error("Scene " + name + " is not available");
    return;
  }
  // A pop-up is not a screen: the screen, so CurrentScene, stays.
  if (stack.KindOf(name) != host::SceneKind::Screen) {
    host::Log::Error("Scene " + name + " is not a screen; the current screen stays");
    return;
  }
  // Recorded before the screen is shown, so a screen being shown reads where the player came
  // from in BeforeScene.
  const Scenes before = BeforeScene;
  const Scenes current = CurrentScene;
  BeforeScene = CurrentScene;
  CurrentScene = scene;
  if (!stack.ReplaceScreen(name, data)) {
    BeforeScene = before;
    CurrentScene = current;
    return;
  }
  providers.analytics().LogOpenScene(name);
  if (scene == Scenes::ResultUI) ResultScreenAd();
  if ((scene == Scenes::HomeUI || scene == Scenes::SongList || scene == Scenes::ChallengeListUI) &&
      isMenuReady && mainMenu != nullptr) {
    mainMenu->SetSonglist(scene == Scenes::SongList);
  }
}

void SceneManager::ResultScreenAd() {
  // The first result screen after a tutorial that ended in a real run shows no ad.
  if (host::Settings::GetInt("OFF_ADS_TUTORIAL", 1) != 1) {
    host::Settings::SetInt("OFF_ADS_TUTORIAL", 1);
    host::Settings::Save();
    return;
  }
  if (BeforeScene != Scenes::LeaderBoardAvatar) providers.ads().ShowFullScreenAd();
}

void SceneManager::OpenPopup(Scenes popup, std::any data) {
  const std::string name = GetName(popup);
  providers.analytics().LogOpenScene(name);
  host::SceneStack::Instance().PushPopup(name, std::move(data));
}

void SceneManager::CloseScene() {
  host::SceneStack::Instance().Close(false);
}

void SceneManager::LoadMenu() {
  host::SceneStack::Instance().LoadMenu(GetName(Scenes::MainMenu));
}

void SceneManager::LoadMenuFirst() {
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

void SceneManager::SetupMainMenu(const std::string& sceneName) {
  if (!isMenuReady || mainMenu == nullptr) return;
  auto it = menuStateByScene.find(sceneName);
  if (it == menuStateByScene.end()) return;
  mainMenu->SetMenuState(it->second);
}
