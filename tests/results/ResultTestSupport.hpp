// Shared fixture of the result screen tests: a real board on a virtual clock, the scene stack
// with the result screens and small stand-ins for the scenes other folders build, a player, a
// level table, a catalogue whose songs unlock by level, and a quest table.
#pragma once

#include <SDL.h>

#include <any>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "results/LivesPopUpController.hpp"
#include "results/ResultSceneController.hpp"
#include "results/ResultScenes.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "util/MessageBus.hpp"

namespace result_test {

// The board's test song is id 7; songs 21 and 22 unlock at level 2, 23 at level 4.
inline void LoadCatalogue() {
  std::string text = "header\n";
  text += player_test::SongRow(7, 0, 1);
  text += player_test::SongRow(21, 0, 2);
  text += player_test::SongRow(22, 0, 2);
  text += player_test::SongRow(23, 0, 4);
  auto table = std::make_shared<ConfigSongData>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error)) throw std::runtime_error(error);
  ConfigManager::Instance().configSongData = table;
}

constexpr const char* kTexts =
    "KEY,English\n"
    "138,Best \n"
    "159,Counting players...\n"
    "158,Better than -% of players\n"
    "126,No ranking right now\n"
    "165,Log in to see your rank\n"
    "166,Logging in...\n"
    "167,Syncing ranking...\n"
    "139,Your rank\n"
    "163,First place!\n"
    "196,Level \n"
    "207,Max level\n"
    "301,Score 300 points in total\n"
    "302,Score 500 in one run\n"
    "303,Hit 20 perfect notes\n"
    "304,Play with headphones\n";

class ResultTest : public testing_support::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Prepare();
  }
  void TearDown() override {
    host::Platform::ClearOverrides();
    BoardTest::TearDown();
  }
  void Prepare() {
    messages.clear();
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    host::Localization::Instance().LoadCSV(kTexts);
    LoadCatalogue();
    // need 100, 200, 300, 400 ...; rewards 0, 7, 11, 13, 17.
    player_test::LoadUserLevels({100, 200, 300, 400, 500, 0}, {0, 7, 11, 13, 17, 19});
    quest_test::LoadQuests({{"WEDNESDAY", 1, "SCORE", 300, "ADD", 10, 40, 0},
                            {"WEDNESDAY", 2, "SCORE", 500, "COMPARE", 20, 60, 0},
                            {"WEDNESDAY", 3, "HIT_PERFECT", 20, "COMPARE", 15, 500, 1},
                            {"WEDNESDAY", 4, "HEADPHONE", 1, "ADD", 5, 10, 1, "ONE"}});
    RegisterNavigationScenes();
    auto& stack = host::SceneStack::Instance();
    // Stand-ins for the scenes other folders build.
    for (Scenes s : {Scenes::MainGame, Scenes::SongList, Scenes::LevelRanking,
                     Scenes::ChallengeListUI, Scenes::LeaderBoardAvatar}) {
      stack.Register(GetName(s), host::SceneKind::Screen, nullptr);
    }
    stack.Register(GetName(Scenes::BadMessagePopup), host::SceneKind::Popup, nullptr);
    LivesPopUpController::Register();
    RegisterResultScenes();
    SceneManager::Instance()->Initialize();
    PlayerDataService::Instance().Init();
    DailyQuestService::Instance().SetClock([this] { return now; });
    MessageBus::Instance()->Subscribe(MessageBusType::UserDataChanged, recorder);
    MessageBus::Instance()->Subscribe(MessageBusType::DiamondChanged, recorder);
    SetHeadphones(false);
  }
  void SetHeadphones(bool on) {
    host::PlatformOverrides o = host::Platform::Overrides();
    o.headphones = on;
    host::Platform::SetOverrides(o);
  }
  PlayerDataModel& record() { return *PlayerDataService::Instance().GetPlayerData(); }
  host::SceneStack& stack() { return host::SceneStack::Instance(); }
  SceneManager& manager() { return *SceneManager::Instance(); }
  // Stand-ins a test puts in the slots it watches (InstallGameServer, InstallAds ...); the
  // others stay absent.
  FakeProviders fakes;

  // The game scene, as the game opens it.
  void OpenGame() {
    manager().OpenScene(Scenes::MainGame);
    Frames(30);
  }
  // A real run on the board: the test player presses `presses` tiles (offset `offset` board
  // units past the line, with `jitter`) and misses the next one.
  void PlayRun(int presses, float offset = 0.0f, float jitter = 0.0f, int tiles = 300) {
    OpenGame();
    board.root->SetActive(true);
    StartRun(testing_support::MakeLevel(tiles, 1.0f, 0.5f));
    auto* bot = world().CreateObject("bot")->AddComponent<BoardTestPlayer>();
    bot->pressOffset = offset;
    bot->pressJitter = jitter;
    bot->missAtPress = presses + 1;
    const int before = gameOvers;
    ASSERT_TRUE(RunUntil([&] { return gameOvers > before; }, 60000));
    bot->gameObject().SetActive(false);
    world().Destroy(&bot->gameObject());
    Frames(1);
  }
  // The result screen opened by the game scene with its controller as the argument.
  ResultSceneController* OpenResult() {
    board.root->SetActive(false);
    manager().OpenScene(Scenes::ResultUI, std::any(board.stream));
    Frames(2);
    auto* result = dynamic_cast<ResultSceneController*>(stack().Find("ResultUI"));
    EXPECT_NE(result, nullptr);
    return result;
  }
  // A run's tally without a board, for tables of cases (next to the real runs above).
  void FakeRun(int score, int star, int perfect = 0, int good = 0, int bad = 0,
               GameMode mode = GameMode::NORMAL) {
    OpenGame();
    Counter::Clear();
    Counter::Count(Counter::KeyScore, score);
    Counter::pefect = perfect;
    Counter::good = good;
    Counter::bad = bad;
    TessaroGameplayData::Instance().star = star;
    TessaroGameplayData::Instance().gameMode = mode;
  }
  bool Shown(host::Component* c) { return c->gameObject().activeInHierarchy(); }
  // Keeps a picture for people to look at (TILES_SCREENSHOT_DIR) and returns its path.
  std::filesystem::path Screenshot(const char* name) {
    std::filesystem::path dir = dataDir;
    if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep != '\0')
      dir = keep;
    const auto png = dir / name;
    EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(png), "");
    return png;
  }
  void OpenRenderer(int w = 540, int h = 960) {
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(w, h), "");
    host::Renderer::Instance().Install(engine());
  }
  std::uint32_t Pixel(int x, int y, int w = 540) {
    static std::vector<Uint32> px;
    px.assign(static_cast<std::size_t>(w) * 960, 0);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
  }

  std::int64_t now = quest_test::Wednesday();
  std::vector<MessageBusType> messages;
  MessageHandler recorder = [this](const Message& m) { messages.push_back(m.messageType); };
};

}  // namespace result_test
