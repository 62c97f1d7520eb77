// The game screen fixture.
#include "tests/game/GameSceneFixture.hpp"

#include <chrono>
#include <thread>

#include "audio/NativeAudioPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "results/LivesPopUpController.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"

namespace game_test {

Opened& OpenedScreens() {
  static Opened seen;
  return seen;
}

namespace {

// Stands in for a screen another part of the game builds: counts its openings.
class StandInScreen : public host::SceneController {
 public:
  bool result = false;
  // `result` must be set before the scene is given its data, which is why the "ResultUI" builder
  // sets it right after adding the component. Only the result screen's data is kept.
  void OnSet(const std::any& data) override {
    if (result) {
      ++OpenedScreens().resultUI;
      OpenedScreens().resultData = data;
    } else {
      ++OpenedScreens().songList;
    }
  }
};

}  // namespace

std::filesystem::path GameSceneTest::PackFolder() {
  return std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack";
}

// The base comes first because Prepare installs everything on the engine it provides.
void GameSceneTest::SetUp() {
  HostTest::SetUp();
  Prepare();
}

// These settings belong to the process, not to the test's engine, and would otherwise reach the
// next test.
void GameSceneTest::TearDown() {
  NativeAudioPlayer::SetLibraryOverride("");
  host::net::UrlPolicy::SetContentBase("");
  host::Screen::Reset();
  GameConsts::isPlayAuto = false;
  HostTest::TearDown();
}

// Clears the pointers into the game that has just gone, but leaves `now` and `realSeconds` alone:
// that is how a restart keeps the time a test has moved to.
void GameSceneTest::Prepare() {
  opened = Opened{};
  countingGameOvers_ = false;
  scene = nullptr;
  player = nullptr;
  playerObj = nullptr;
  gameOvers = 0;
  host::Screen::SetSize(540, 960);
  host::Input::Install(engine());
  host::UISystem::Install(engine());
  host::SceneStack::Install(engine());
  // A fixed seed gives each test the same sequence of random choices.
  GameRandom::Seed(77);
  GameConsts::isPlayAuto = false;

  auto catalogue =
      ConfigSongData::LoadCatalogue(host::ReadWholeFile(PackFolder() / "songs.tsv").value_or(""));
  ASSERT_TRUE(catalogue) << catalogue.Error();
  ConfigManager::Instance().configSongData = std::move(catalogue).Value();
  auto configs =
      GameConfigModel::FromJsonText(host::ReadWholeFile(PackFolder() / "config.json").value_or(""));
  ASSERT_TRUE(configs.has_value());
  ConfigManager::Instance().GameConfigs() = *configs;
  host::Localization::Instance().LoadCSV(
      host::ReadWholeFile(PackFolder() / "localization.csv").value_or(""));
  host::net::UrlPolicy::SetContentBase(PackFolder().string());
  NativeAudioPlayer::SetLibraryOverride(LOWLATENCYPLAYER_PATH);
  ASSERT_TRUE(NativeAudioPlayer::Instance()->UseSteppedOutputDrivenBy(engine()));

  RegisterNavigationScenes();
  MainGameSceneController::Register();
  LivesPopUpController::Register();
  auto& stack = host::SceneStack::Instance();
  stack.Register("ResultUI", host::SceneKind::Screen, [](host::GameObject& root) {
    auto* screen = root.AddComponent<StandInScreen>();
    screen->result = true;
    return screen;
  });
  stack.Register("SongList", host::SceneKind::Screen,
                 [](host::GameObject& root) { return root.AddComponent<StandInScreen>(); });
  SceneManager::Instance()->Initialize();
  providers = std::make_unique<FakeProviders>();
  providers->InstallAll(SceneManager::Instance()->providers);
  PlayerDataService::Instance().Init();
  // Both clocks are in place before Initial runs. They read the fixture's members at each call, so
  // Advance takes effect without setting them again.
  LivesManager::Instance()->SetClock([this] { return now; });
  LivesManager::Instance()->SetRealClock([this] { return realSeconds; });
  LivesManager::Instance()->Initial();
  // Needs the catalogue loaded above, so it cannot move ahead of it.
  ChooseSong("lullaby");
}

void GameSceneTest::RestartGame() {
  NativeAudioPlayer::SetLibraryOverride("");
  Restart();
  Prepare();
}

// Edits go to a copy, so the catalogue keeps the pack's values. An unknown id fails the test and
// leaves the previous song chosen.
void GameSceneTest::ChooseSong(const std::string& storeId,
                               const std::function<void(ConfigSongDataItem&)>& edit) {
  for (const auto& item : ConfigManager::Instance().configSongData->Records()) {
    if (item->storeID != storeId) continue;
    song = std::make_shared<ConfigSongDataItem>(*item);
    if (edit) edit(*song);
    GlobalService::Instance()->SetCurrentSongPlay(song);
    return;
  }
  ADD_FAILURE() << "no song " << storeId << " in the pack";
}

MainGameSceneController* GameSceneTest::OpenGame() {
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
  RunUntil([] { return host::SceneStack::Instance().currentScreen() == "MainGame"; }, 2.0);
  scene = dynamic_cast<MainGameSceneController*>(host::SceneStack::Instance().Find("MainGame"));
  return scene;
}

// The condition is tested before the time, so one that already holds returns true without running
// a frame. The limit is in game time, which these frames advance.
bool GameSceneTest::RunUntil(const std::function<bool()>& done, double seconds) {
  const double end = clock().unscaledTime() + seconds;
  while (!done()) {
    if (clock().unscaledTime() > end) return false;
    // Frames can pass much faster than real time, so without the short sleep the limit could run
    // out before the loader's threads have finished.
    const bool loading =
        scene != nullptr && scene->currentState != UIState::TransitioningToGamePlay;
    Frames(1);
    if (loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

MainGameSceneController* GameSceneTest::StartRun() {
  if (OpenGame() == nullptr) return nullptr;
  if (!RunUntil([this] { return scene->currentState == UIState::TransitioningToGamePlay; }, 60.0)) {
    return nullptr;
  }
  // One hook per board: a second StartRun in the same game would otherwise count each loss twice.
  if (!countingGameOvers_ && scene->HasBoard()) {
    scene->Board().stream->OnGameOver.push_back([this] { ++gameOvers; });
    countingGameOvers_ = true;
  }
  return scene;
}

// Replaces the player from before, so two never play the same board.
BoardTestPlayer* GameSceneTest::AddPlayer(int missAt) {
  if (playerObj != nullptr) world().Destroy(playerObj);
  playerObj = world().CreateObject("TestPlayer");
  player = playerObj->AddComponent<BoardTestPlayer>();
  player->missAtPress = missAt;
  return player;
}

bool GameSceneTest::PlayToGameOver(int missAt) {
  AddPlayer(missAt);
  // Compared with the count before, so a later loss is noticed too. The count rises only through
  // the hook set by StartRun, which must therefore have run first.
  const int before = gameOvers;
  return RunUntil([&] { return gameOvers > before; }, 120.0);
}

PlayerDataModel& GameSceneTest::record() {
  return *PlayerDataService::Instance().GetPlayerData();
}

std::string GameSceneTest::Top() const {
  return host::SceneStack::Instance().topScene();
}

// Steps just past the check interval on the engine's clock. It does not move `now`, so the lives
// regained depend on what Advance added.
void GameSceneTest::CheckLives() {
  clock().AdvanceReal(LivesManager::kCheckInterval + 0.1);
  Frames(2);
}

}  // namespace game_test
