// The start screen and the first seconds of a run, as a keyboard player meets them: keys press
// the start tile wherever it is, the pre-run panel stays clear of it on every screen shape, and
// the empty board after the start press shows the "get ready" cue until the first tile comes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GetReadyCue.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Localization.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using testing_support::BoardTest;

constexpr const char* kTable =
    "KEY,English,Japanese\n"
    "450,Get ready!,準備はいい?\n";

class StartScreenTest : public BoardTest {
 protected:
  InGameUIController& ui() { return *board.board; }
  GameState state() const { return board.stream->currentState; }
  NoteStart& start() { return *ui().startObj; }
  void PutStartInLane(int lane) {
    start().gameObject().localPosition.x = static_cast<float>(lane * InGameUIController::tileWidth);
  }
  // A key tapped between two frames, seen by the next one.
  void Tap(host::Key key) {
    host::Input::InjectKey(key, true);
    Frames(1);
    host::Input::InjectKey(key, false);
    Frames(1);
  }
  GetReadyCue& cue() {
    host::GameObject* obj = world().Find("GetReady");
    EXPECT_NE(obj, nullptr);
    return *obj->GetComponent<GetReadyCue>();
  }
};

TEST_F(StartScreenTest, LaneKeysSpaceAndEnterPressTheStartTileInEveryLane) {
  const host::Key keys[] = {host::Key::D, host::Key::F,     host::Key::J,
                            host::Key::K, host::Key::Space, host::Key::Return};
  for (const host::Key key : keys) {
    for (int lane = 0; lane < 4; ++lane) {
      SetUp();
      StartRun(testing_support::MakeLevel(12, 2.0f));
      PutStartInLane(lane);
      ASSERT_TRUE(start().IsClickable());
      Tap(key);
      EXPECT_EQ(state(), GameState::Playing) << "key " << static_cast<int>(key) << " lane " << lane;
      EXPECT_FALSE(start().IsClickable());
      EXPECT_FALSE(start().gameObject().activeSelf());
      // The same key again hits the empty board below the first tile: nothing happens.
      Tap(key);
      EXPECT_EQ(state(), GameState::Playing);
      EXPECT_EQ(gameOvers, 0);
      TearDown();
    }
  }
  SetUp();  // the fixture tears down once more
}

TEST_F(StartScreenTest, OtherKeysLeaveTheStartTileWaiting) {
  StartRun(testing_support::MakeLevel(12, 2.0f));
  for (const host::Key key : {host::Key::A, host::Key::Escape, host::Key::Left, host::Key::Tab}) {
    Tap(key);
    EXPECT_TRUE(start().IsClickable()) << static_cast<int>(key);
  }
  EXPECT_NE(state(), GameState::Playing);
}

TEST_F(StartScreenTest, KeyboardAloneStartsARunPlaysItAndStartsTheNext) {
  StartRun(testing_support::MakeLevel(30, 1.5f, 0.6f));
  auto* player = world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  player->pressStart = false;  // the start is the keyboard's
  player->route = BoardTestPlayer::Route::LaneKeys;
  player->missAtPress = 9;
  Frames(5);
  EXPECT_NE(state(), GameState::Playing) << "nothing but a key starts the run";
  Tap(host::Key::J);
  ASSERT_EQ(state(), GameState::Playing);
  ASSERT_TRUE(RunUntil([&] { return gameOvers == 1; }, 3000));
  EXPECT_EQ(player->presses, 8);
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 8);

  // The next run, as the game sets it up after a finished one.
  board.StartRun();
  Frames(1);
  ASSERT_TRUE(start().IsClickable());
  Tap(host::Key::Return);
  EXPECT_EQ(state(), GameState::Playing);
}

// Reads back the frame drawn last.
std::vector<Uint32> FramePixels(int w, int h) {
  std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0);
  return px;
}

TEST_F(StartScreenTest, TheTitlePanelNeverCoversTheStartTileAndFitsTheScreen) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{540, 960}, {1080, 1920}, {960, 540}, {540, 1170}, {720, 960}};
  for (const Size size : sizes) {
    for (int lane = 0; lane < 4; ++lane) {
      SetUp();
      ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(size.w, size.h), "");
      host::Renderer::Instance().Install(engine());
      song->songName = "In the Hall of the Mountain King";
      StartRun(testing_support::MakeLevel(12, 2.0f));
      PutStartInLane(lane);
      // The panel's pixels: what changes when only the panel is hidden.
      Frames(1);
      const std::vector<Uint32> with = FramePixels(size.w, size.h);
      board.stream->tilesContainer->SetActive(false);
      Frames(1);
      const std::vector<Uint32> without = FramePixels(size.w, size.h);

      const float x = start().gameObject().localPosition.x;
      const host::Vec2 a = ui().BoardToScreen({x, 0.0f, 0.0f});
      const host::Vec2 b =
          ui().BoardToScreen({x + static_cast<float>(InGameUIController::tileWidth), 480.0f, 0});
      const int left = static_cast<int>(std::min(a.x, b.x));
      const int right = static_cast<int>(std::max(a.x, b.x));
      const int top = static_cast<int>(std::min(a.y, b.y));
      const int bottom = static_cast<int>(std::max(a.y, b.y));
      int panelPixels = 0;
      int onStartTile = 0;
      int atScreenEdge = 0;
      for (int py = 0; py < size.h; ++py) {
        for (int px = 0; px < size.w; ++px) {
          const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(size.w) +
                                static_cast<std::size_t>(px);
          if (with[i] == without[i]) continue;
          ++panelPixels;
          if (px >= left && px <= right && py >= top && py <= bottom) ++onStartTile;
          if (px == 0 || px == size.w - 1) ++atScreenEdge;
        }
      }
      const std::string where =
          std::to_string(size.w) + "x" + std::to_string(size.h) + " lane " + std::to_string(lane);
      EXPECT_GT(panelPixels, 100) << where << ": the title is drawn";
      EXPECT_EQ(onStartTile, 0) << where;
      EXPECT_EQ(atScreenEdge, 0) << where << ": the long title is cut off";
      TearDown();
    }
  }
  SetUp();
}

TEST_F(StartScreenTest, GetReadyShowsOnTheEmptyBoardUntilTheFirstTileComesIntoView) {
  ASSERT_EQ(host::Localization::Instance().LoadCSV(kTable), "");
  // 480 board units a second and the first tile 3 s in: the screen shows 2 s of the board, so
  // it stays empty for about a second.
  StartRun(testing_support::MakeLevel(12, 3.0f));
  Frames(3);
  EXPECT_FALSE(cue().IsShown()) << "not before the start press";
  Tap(host::Key::Space);
  ASSERT_EQ(state(), GameState::Playing);
  EXPECT_TRUE(cue().IsShown());
  EXPECT_EQ(cue().label->text, "Get ready!");
  const float wait = GetReadyCue::SecondsUntilFirstTile(ui());
  EXPECT_GT(wait, 0.5f);

  // Shown for as long as the board is empty, gone within the fade once the tile is in view.
  int emptyFrames = 0;
  while (GetReadyCue::SecondsUntilFirstTile(ui()) > 0.0f && emptyFrames < 2000) {
    EXPECT_TRUE(cue().IsShown()) << emptyFrames;
    Frames(1);
    ++emptyFrames;
  }
  EXPECT_NEAR(static_cast<float>(emptyFrames) / 60.0f, wait, 0.1f);
  Frames(static_cast<int>(GetReadyCue::kFadeSeconds * 60.0f) + 2);
  EXPECT_FALSE(cue().IsShown());
  Frames(120);
  EXPECT_FALSE(cue().IsShown()) << "once a run";
}

TEST_F(StartScreenTest, GetReadySpeaksThePlayersLanguageAndComesBackForTheNextRun) {
  ASSERT_EQ(host::Localization::Instance().LoadCSV(kTable), "");
  ASSERT_TRUE(host::Localization::Instance().SetLanguage("Japanese"));
  StartRun(testing_support::MakeLevel(30, 3.0f));
  Tap(host::Key::D);
  EXPECT_TRUE(cue().IsShown());
  EXPECT_EQ(cue().label->text, "準備はいい?");
  // A missed tile ends the run; the next one shows the cue again.
  auto* player = world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  player->pressStart = false;
  player->missAtPress = 3;
  ASSERT_TRUE(RunUntil([&] { return gameOvers == 1; }, 3000));
  EXPECT_FALSE(cue().IsShown());
  board.StartRun();
  Frames(1);
  Tap(host::Key::K);
  EXPECT_TRUE(cue().IsShown());
}

TEST_F(StartScreenTest, NoCueWhenTheBoardFillsAtOnceOrThereIsNoTextForIt) {
  struct Case {
    const char* name;
    const char* table;  // nullptr: none loaded
    float firstTile;    // seconds
  };
  const Case cases[] = {
      {"first tile already in view", kTable, 0.0f},
      {"first tile a moment away", kTable, 2.2f},
      {"no localisation table", nullptr, 3.0f},
      {"a table without the cue", "KEY,English\n1,One\n", 3.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.table != nullptr) {
      ASSERT_EQ(host::Localization::Instance().LoadCSV(c.table), "");
    }
    StartRun(testing_support::MakeLevel(12, c.firstTile));
    Tap(host::Key::F);
    ASSERT_EQ(state(), GameState::Playing) << c.name;
    if (c.firstTile > 2.1f && c.firstTile < 2.5f) {
      const float wait = GetReadyCue::SecondsUntilFirstTile(ui());
      EXPECT_GT(wait, 0.0f) << c.name << ": the case needs a board that is empty, briefly";
      EXPECT_LT(wait, GetReadyCue::kShortestWait) << c.name;
    }
    for (int i = 0; i < 30; ++i) {
      EXPECT_FALSE(cue().IsShown()) << c.name;
      Frames(1);
    }
    TearDown();
  }
  SetUp();
}

}  // namespace
