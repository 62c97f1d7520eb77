// The tutorial run, the game modes and listening mode on a headless board with the test player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/DepthMaskController.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/PerfectControl.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "gameplay/TutorialScreenShot.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/render/Renderer.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/SceneManager.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using testing_support::BoardTest;

class TutorialTest : public BoardTest {
 protected:
  InGameUIController& ui() { return *board.board; }
  ChordiaGamePlay& run() { return *board.stream; }
  GameState state() const { return board.stream->currentState; }
  DepthMaskController& spotlight() { return *ui().objTutorial->depthmaskControler; }

  // The game screen becomes active again with this mode asked for by the menus.
  void Reopen(BtnFunc asked) {
    TessaroGameplayData::Instance().btnFunc = asked;
    ui().gameObject().SetActive(false);
    ui().gameObject().SetActive(true);
  }
  // A tutorial run as the welcome screen or the tutorial offer starts it.
  void OpenTutorial(bool tutorialDone, const char* abType = "A") {
    host::Settings::SetInt("tutorial2", tutorialDone ? 1 : 0);
    host::Settings::SetString("ABOnboadingType", abType);
    Reopen(BtnFunc::Tutorial);
    StartRun(testing_support::MakeLevel(30));
  }
  BoardTestPlayer* AddPlayer() {
    return world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  }
  // A screen under the name another screen's developer builds, to see it opened.
  void RegisterScreen(Scenes scene) {
    host::SceneStack::Instance().Register(GetName(scene), host::SceneKind::Screen, nullptr);
    SceneManager::Instance();
  }
  host::Vec2 ScreenOf(const NoteSimple& tile) {
    return ui().BoardToScreen(
        {tile.gameObject().localPosition.x + 136.0f, tile.Y() + 240.0f, 0.0f});
  }
  void Tap(host::Vec2 at) {
    host::Input::InjectTouchBegin(3, at);
    host::Input::InjectTouchEnd(3, at);
    Frames(1);
  }
  // Touches an empty column in the row of the next tile to press, where any run would end by
  // a wrong press (checked first); false when there is no such place now.
  bool WrongPress() {
    NoteSimple* next = ui().GetLastNoteCanTouch();
    if (next == nullptr) return false;
    for (int step = 1; step < 4; ++step) {
      const int column = (next->indexColumn + step) % 4;
      const host::Vec2 at =
          ui().BoardToScreen({column * 272.0f + 136.0f, next->Y() + 0.75f * next->height, 0.0f});
      TouchCover probe(5);
      probe.position = {at.x, at.y, 0.0f};
      if (!ui().CheckGameOver(probe)) continue;
      host::Input::InjectTouchBegin(5, at);
      host::Input::InjectTouchEnd(5, at);
      return true;
    }
    return false;
  }
  // The game's own texts, as the shipped pack has them.
  void LoadPackTexts() {
    const auto texts = host::ReadWholeFile(TILES_SOURCE_DIR "/content/pack/localization.csv");
    ASSERT_TRUE(texts.has_value());
    ASSERT_EQ(host::Localization::Instance().LoadCSV(*texts), "");
  }
  int LitLane() {
    return static_cast<int>(std::lround(ui().noteTutorial->gameObject().localPosition.x / 272.0f));
  }
  // A lane key's press and release, as the keyboard sends them.
  void PressKey(int code) {
    host::Input::InjectCode(code, true);
    Frames(1);
    host::Input::InjectCode(code, false);
    Frames(1);
  }
  static std::string WithKey(std::string text, const std::string& key) {
    const std::size_t at = text.find("{key}");
    if (at != std::string::npos) text.replace(at, 5, key);
    return text;
  }
  // Frames until the tutorial stops the board on a tile again.
  bool UntilStop() {
    return RunUntil([&] { return state() == GameState::Tutorial || gameOvers > 0; }, 3000) &&
           state() == GameState::Tutorial;
  }
};

TEST_F(TutorialTest, CheckPauseForTutorialStopsAtTheGuidedTiles) {
  struct Case {
    int n;
    bool stops;
  };
  const Case cases[] = {{0, true},  {1, false}, {2, false}, {3, false}, {4, true}, {5, false},
                        {6, false}, {7, false}, {8, true},  {9, true},  {40, true}};
  for (const Case& c : cases)
    EXPECT_EQ(InGameUIController::CheckPauseForTutorial(c.n), c.stops) << c.n;
}

TEST_F(TutorialTest, ChooseGameModeTurnsTheAskedModeIntoTheRunsModeOnce) {
  struct Case {
    int asked;
    GameMode mode;
  };
  const Case cases[] = {{0, GameMode::NORMAL},
                        {1, GameMode::CHALLENGE_BEGINNER},
                        {2, GameMode::CHALLENGE_SKILLED},
                        {3, GameMode::CHALLENGE_MASTER},
                        {4, GameMode::TUTORIAL},
                        {5, GameMode::NORMAL},
                        {-1, GameMode::NORMAL},
                        {99, GameMode::NORMAL}};
  for (const Case& c : cases) {
    Reopen(static_cast<BtnFunc>(c.asked));
    EXPECT_EQ(TessaroGameplayData::Instance().gameMode, c.mode) << c.asked;
    EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Normal) << c.asked;
    // The game scene asking again while the board stays active keeps the mode chosen.
    ui().ChooseGameMode();
    EXPECT_EQ(TessaroGameplayData::Instance().gameMode, c.mode) << c.asked;
  }
}

TEST_F(TutorialTest, SetTutorialPreparesTheRunForEachStartingPoint) {
  struct Case {
    BtnFunc asked;
    int tutorialDone;
    const char* ab;
    int isTutorial;
    bool overlay;
    bool canPressStart;
    bool playAgain;
  };
  const Case cases[] = {
      {BtnFunc::Normal, 0, "A", 0, false, false, false},
      {BtnFunc::Challenge_master, 1, "A", 0, false, false, false},
      {BtnFunc::Tutorial, 0, "A", 1, true, true, true},    // first run: the prompt
      {BtnFunc::Tutorial, 0, "B", 1, false, true, true},   // the other welcome path: no prompt
      {BtnFunc::Tutorial, 1, "A", 1, false, true, false},  // from the tutorial offer
  };
  for (const Case& c : cases) {
    ui().canPessbtnStarIntutorial = false;
    host::Settings::SetInt("tutorial2", c.tutorialDone);
    host::Settings::SetString("ABOnboadingType", c.ab);
    Reopen(c.asked);
    EXPECT_EQ(ui().isTutorial, c.isTutorial) << static_cast<int>(c.asked) << c.ab;
    EXPECT_EQ(ui().objTutorial->IsShowing(), c.overlay) << static_cast<int>(c.asked) << c.ab;
    EXPECT_EQ(ui().canPessbtnStarIntutorial, c.canPressStart) << static_cast<int>(c.asked);
    EXPECT_EQ(ui().PLayAgainTutorial, c.playAgain) << static_cast<int>(c.asked) << c.ab;
    EXPECT_EQ(ui().currenTileTutorial, 0);
  }
}

TEST_F(TutorialTest, AcceptedTutorialStopsAtZeroAndFourPlaysOneToThreeItselfAndEndsInARun) {
  OpenTutorial(false);
  ASSERT_TRUE(ui().objTutorial->IsShowing());
  BoardTestPlayer* player = AddPlayer();
  // The prompt covers the board: the player cannot start the run through it.
  Frames(60);
  EXPECT_NE(state(), GameState::Playing);
  ui().objTutorial->acceptButton->Click();
  EXPECT_FALSE(ui().objTutorial->IsShowing());
  player->PressStartAgain();
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::Playing; }, 120));

  std::vector<int> stops;  // the tutorial counter after each stop
  std::vector<std::string> messages;
  int lastState = static_cast<int>(state());
  ASSERT_TRUE(RunUntil(
      [&] {
        const int now = static_cast<int>(state());
        if (now != lastState && (state() == GameState::Tutorial || state() == GameState::Paused)) {
          stops.push_back(ui().currenTileTutorial);
          messages.push_back(spotlight().lblTutorial->text);
        }
        lastState = now;
        return ui().currenTileTutorial > 8 || gameOvers > 0;
      },
      6000));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(stops, (std::vector<int>{1, 5, 9}));
  host::Localization& texts = host::Localization::Instance();
  // Every tile of this level is short: both waiting stops speak of tapping.
  EXPECT_EQ(messages, (std::vector<std::string>{texts.Get("155"), texts.Get("155"),
                                                texts.Get("tutorial_empty_spaces")}));
  EXPECT_EQ(state(), GameState::Paused);
  EXPECT_EQ(spotlight().lastStep(), "step 3");
  // Tiles 0 and 4 were the player's taps (the board stops them on the line) and 5-7 the
  // player's presses, all perfect; 1-3 the tutorial played itself at rating 1: the player's
  // presses on them were not taken.
  EXPECT_EQ(Counter::pefect, 5);
  EXPECT_EQ(Counter::good, 0);
  EXPECT_EQ(Counter::bad, 3);
  EXPECT_EQ(ui().perfectControl->shown, 5) << "only the player's own presses show a rating";
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 8);
  EXPECT_GE(player->tutorialTaps, 2);
  EXPECT_GE(player->presses, 6);  // it did press on tiles 1-3 at the line, as on 5-7
  EXPECT_EQ(ui().isTutorial, 0);
  EXPECT_EQ(host::Settings::GetInt("tutorial2", 0), 1);

  // Three seconds, then the closing card for one and a half and its fade for one, then a real
  // run of the same song is set up.
  Frames(60 * 3 + 5);
  EXPECT_TRUE(spotlight().showingComplete());
  EXPECT_EQ(spotlight().lblTutorial->text, texts.Get("tutorial_complete"));
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  Frames(60 * 2 + 30);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);
  EXPECT_FALSE(spotlight().sphare->activeSelf());
  EXPECT_EQ(host::Settings::GetInt("OFF_ADS_TUTORIAL", 1), 0);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 0);
  EXPECT_EQ(run().numTileGenerated, 6);
  ASSERT_TRUE(ui().startObj->IsClickable());
  // The real run: the start tile starts it, a wrong press ends it as in any run.
  player->PressStartAgain();
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::Playing; }, 60));
  ASSERT_TRUE(RunUntil([&] { return WrongPress(); }, 600));
  ASSERT_TRUE(RunUntil([&] { return gameOvers > 0; }, 300));
  EXPECT_EQ(ui().lastGameOver, InGameUIController::GameOverCause::WrongPress);
}

TEST_F(TutorialTest, ATutorialFromTheOfferWithTheTutorialDoneEndsInTheSongList) {
  RegisterScreen(Scenes::SongList);
  OpenTutorial(true);
  EXPECT_FALSE(ui().objTutorial->IsShowing());
  AddPlayer();
  ASSERT_TRUE(RunUntil([&] { return ui().currenTileTutorial > 8 || gameOvers > 0; }, 6000));
  EXPECT_EQ(gameOvers, 0);
  Frames(60 * 6);  // the closing routine and the scene manager's own change
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "SongList");
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);
  EXPECT_FALSE(ui().canPessbtnStarIntutorial);
  EXPECT_FALSE(host::Settings::HasKey("OFF_ADS_TUTORIAL"));
  EXPECT_NE(state(), GameState::Playing);
}

TEST_F(TutorialTest, ATapWithinOneAndAHalfSecondsOfTheSpotlightDoesNothing) {
  OpenTutorial(true);
  BoardTestPlayer* player = AddPlayer();
  player->tutorialTapDelay = -1.0f;  // the test taps itself
  ASSERT_TRUE(UntilStop());
  NoteSimple* tile = ui().noteTutorial;
  ASSERT_NE(tile, nullptr);
  EXPECT_FALSE(spotlight().finishAnimation);
  EXPECT_TRUE(spotlight().sphare->activeSelf());
  // Taps at 0.5 s and 1.4 s change nothing.
  Frames(29);
  Tap(ScreenOf(*tile));
  Frames(53);
  Tap(ScreenOf(*tile));
  EXPECT_EQ(state(), GameState::Tutorial);
  EXPECT_TRUE(tile->IsClickable());
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 0);
  // After 1.5 s the same tap presses the tile and the board goes on.
  Frames(10);
  EXPECT_TRUE(spotlight().finishAnimation);
  Tap(ScreenOf(*tile));
  EXPECT_FALSE(tile->IsClickable());
  EXPECT_EQ(state(), GameState::Playing);
  EXPECT_FALSE(spotlight().sphare->activeSelf());
}

TEST_F(TutorialTest, TheTapMarkerBlinksAtTheFirstStopsAndTheLastStopNeedsNoTap) {
  OpenTutorial(true);
  AddPlayer();
  ASSERT_TRUE(UntilStop());
  host::GameObject* marker = spotlight().diem_click1;
  int toggles = 0;
  bool shown = marker->activeSelf();
  for (int i = 0; i < 60; ++i) {  // one second: the marker changes every half second
    Frames(1);
    if (marker->activeSelf() != shown) ++toggles;
    shown = marker->activeSelf();
  }
  EXPECT_EQ(toggles, 2);
  ASSERT_TRUE(RunUntil([&] { return ui().currenTileTutorial > 8 || gameOvers > 0; }, 6000));
  EXPECT_TRUE(spotlight().sphare->activeSelf());
  EXPECT_FALSE(spotlight().startAniClick);
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_TRUE(spotlight().finishAnimation);
  EXPECT_EQ(spotlight().lblTutorial->text,
            host::Localization::Instance().Get("tutorial_empty_spaces"));
}

TEST_F(TutorialTest, LosingFocusDuringTheClosingStopLeavesTheBoardStill) {
  OpenTutorial(false);
  ui().objTutorial->acceptButton->Click();
  AddPlayer();
  ASSERT_TRUE(RunUntil([&] { return ui().currenTileTutorial > 8 || gameOvers > 0; }, 6000));
  ASSERT_EQ(state(), GameState::Paused);
  engine().SetApplicationFocused(false);
  Frames(30);
  engine().SetApplicationFocused(true);
  Frames(60 * 5 + 30);  // a count-in would have set the board going again by now
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);
  EXPECT_EQ(run().numTileGenerated, 6);  // the real run is set up, waiting for its start tile
  EXPECT_NE(state(), GameState::Playing);
  EXPECT_TRUE(ui().startObj->IsClickable());
}

TEST_F(TutorialTest, AWrongPressNeverEndsATutorialRun) {
  OpenTutorial(true);
  AddPlayer();
  int wrongPresses = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (state() == GameState::Playing && host::Time::frameCount() % 7 == 0 && WrongPress())
          ++wrongPresses;
        return ui().currenTileTutorial > 8 || gameOvers > 0 || state() == GameState::GameOver;
      },
      6000));
  EXPECT_GT(wrongPresses, 10);
  EXPECT_EQ(gameOvers, 0);
  EXPECT_NE(state(), GameState::GameOver);
  EXPECT_EQ(ui().currenTileTutorial, 9);
}

TEST_F(TutorialTest, DecliningThePromptEndsTheTutorialForGoodAndGoesHome) {
  RegisterScreen(Scenes::HomeUI);
  OpenTutorial(false);
  ASSERT_TRUE(ui().objTutorial->IsShowing());
  ui().objTutorial->declineButton->Click();
  Frames(2);
  EXPECT_EQ(host::Settings::GetInt("tutorial2", 0), 1);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Normal);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "HomeUI");
  EXPECT_FALSE(ui().objTutorial->IsShowing());
}

TEST_F(TutorialTest, ThePromptGreetsThenOffersItsButtons) {
  OpenTutorial(false);
  TutorialScreenShot& prompt = *ui().objTutorial;
  EXPECT_FLOAT_EQ(prompt.lblHello->alpha, 0.0f);
  Frames(30 + 90 + 5);  // logo in 0.5 s, greeting over 1.5 s
  EXPECT_FLOAT_EQ(prompt.lblHello->alpha, 1.0f);
  EXPECT_LT(prompt.lblcotans->alpha, 0.5f);
  Frames(120 + 120 + 5);  // question, then buttons, 2 s each
  EXPECT_FLOAT_EQ(prompt.lblcotans->alpha, 1.0f);
  EXPECT_FLOAT_EQ(prompt.groupBtn->alpha, 1.0f);
}

TEST_F(TutorialTest, ListeningModeKeepsTheScoreHiddenAndNeverEndsByAMiss) {
  StartRun(testing_support::MakeLevel(30));
  ui().PlayAutoGame();
  EXPECT_EQ(state(), GameState::AutoPlay);
  EXPECT_FALSE(ui().startObj->gameObject().activeSelf());
  // No one touches the board for more than a loop of the level.
  ASSERT_TRUE(RunUntil([&] { return TessaroGameplayData::Instance().inGameTrack >= 4; }, 20000));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(state(), GameState::AutoPlay);
  EXPECT_FALSE(run().lbScoreDisplay->gameObject().activeSelf());
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 0);
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 0);
  EXPECT_GE(TessaroGameplayData::Instance().inGamePointPress, 31);
  EXPECT_FALSE(run().CanContinue());
}

// Each stop that waits for a press names the key of the lit tile's lane from the player's own
// binding, in every language of the table; the closing stop waits for nothing and names none.
TEST_F(TutorialTest, TheStopsNameTheLitTilesLaneKeyInEveryLanguage) {
  LoadPackTexts();
  host::Localization& texts = host::Localization::Instance();
  const std::vector<std::string> languages = texts.languages();
  ASSERT_EQ(languages.size(), 5u);
  KeyBindings rebound;
  rebound.keys = {20, 26, 8, 21, 41};  // Q W E R, Escape
  struct Case {
    KeyBindings keys;
    const char* what;
  };
  const Case cases[] = {{KeyBindings{}, "default keys"}, {rebound, "rebound keys"}};
  for (const Case& c : cases) {
    for (const std::string& language : languages) {
      SCOPED_TRACE(std::string(c.what) + " in " + language);
      c.keys.Save();
      ASSERT_TRUE(texts.SetLanguage(language));
      OpenTutorial(true);
      BoardTestPlayer* player = AddPlayer();
      player->tutorialTapDelay = 1.6f;  // just past the guard, so each stop is seen first
      std::vector<std::string> hints;
      std::vector<std::string> expected;
      int lastState = static_cast<int>(state());
      ASSERT_TRUE(RunUntil(
          [&] {
            const int now = static_cast<int>(state());
            if (now != lastState &&
                (state() == GameState::Tutorial || state() == GameState::Paused)) {
              BoardLabel* hint = spotlight().lblKeyHint;
              hints.push_back(hint->gameObject().activeSelf() ? hint->text : "");
              expected.push_back(
                  state() == GameState::Paused
                      ? ""
                      : WithKey(texts.Get("tutorial_press_key"),
                                KeyBindings::CodeName(
                                    c.keys.keys[static_cast<std::size_t>(LitLane())])));
            }
            lastState = now;
            return ui().currenTileTutorial > 8 || gameOvers > 0;
          },
          6000));
      EXPECT_EQ(hints, expected);
      ASSERT_EQ(hints.size(), 3u);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(hints[i].find("{key}"), std::string::npos) << hints[i];
        EXPECT_NE(hints[i], "tutorial_press_key");
      }
      world().Destroy(&player->gameObject());
      Frames(1);
    }
  }
  texts.SetLanguage(languages.front());
  KeyBindings{}.Save();
}

// At a stop, a lane key other than the lit tile's names the right key and leaves the board
// waiting; the right key then presses the tile and the run goes on. Keys go through the
// board's own keyboard lanes.
TEST_F(TutorialTest, AWrongLaneKeyAtAStopNamesTheRightOne) {
  LoadPackTexts();
  host::Localization& texts = host::Localization::Instance();
  OpenTutorial(true);
  BoardTestPlayer* player = AddPlayer();
  player->tutorialTapDelay = -1.0f;  // the test presses the keys itself
  ASSERT_TRUE(UntilStop());
  Frames(100);  // past the guard
  const KeyBindings keys;
  const int right = LitLane();
  const std::string rightName = KeyBindings::CodeName(keys.keys[static_cast<std::size_t>(right)]);
  EXPECT_EQ(spotlight().lblKeyHint->text, WithKey(texts.Get("tutorial_press_key"), rightName));
  EXPECT_FALSE(spotlight().showingRightKey());
  for (int offset = 1; offset < 4; ++offset) {
    const int wrong = (right + offset) % 4;
    SCOPED_TRACE("wrong lane " + std::to_string(wrong));
    PressKey(keys.keys[static_cast<std::size_t>(wrong)]);
    EXPECT_EQ(state(), GameState::Tutorial);
    EXPECT_TRUE(spotlight().showingRightKey());
    EXPECT_TRUE(spotlight().lblKeyHint->gameObject().activeInHierarchy());
    EXPECT_EQ(spotlight().lblKeyHint->text, WithKey(texts.Get("tutorial_wrong_key"), rightName));
  }
  EXPECT_EQ(ui().currenTileTutorial, 1);
  PressKey(keys.keys[static_cast<std::size_t>(right)]);
  EXPECT_NE(state(), GameState::Tutorial);
  EXPECT_FALSE(spotlight().sphare->activeSelf());
  EXPECT_EQ(Counter::pefect, 1);
}

// Each stop's message speaks of what it lights: tapping for a short tile, holding for a long one
// (lit over its whole length), and the places not to tap for an empty place beside the tile.
TEST_F(TutorialTest, EachStopLightsTheKindOfPlaceItsMessageSpeaksOf) {
  struct Case {
    std::vector<int> longTiles;
    std::vector<bool> litLong;  // per waiting stop
  };
  const Case cases[] = {{{}, {false, false}}, {{4}, {false, true}}, {{0, 4}, {true, true}}};
  host::Localization& texts = host::Localization::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE("long tiles " + ::testing::PrintToString(c.longTiles));
    host::Settings::SetInt("tutorial2", 1);
    host::Settings::SetString("ABOnboadingType", "A");
    Reopen(BtnFunc::Tutorial);
    // Two seconds between tiles, so that a long tile lasts two short lengths.
    StartRun(testing_support::MakeLevel(30, 1.0f, 2.0f, c.longTiles, 2.0f));
    BoardTestPlayer* player = AddPlayer();
    player->tutorialTapDelay = 1.6f;
    struct Stop {
      std::string message;
      bool tileLong;
      float holeHeight;
      float holeX;
      float tileX;
      bool holeOverATile;
    };
    std::vector<Stop> stops;
    int lastState = static_cast<int>(state());
    ASSERT_TRUE(RunUntil(
        [&] {
          const int now = static_cast<int>(state());
          if (now != lastState &&
              (state() == GameState::Tutorial || state() == GameState::Paused)) {
            const NoteSimple& tile = *ui().noteTutorial;
            // The hole lies between the shade above and the shade below, both centred on it.
            host::GameObject* above = nullptr;
            host::GameObject* below = nullptr;
            for (host::GameObject* child : spotlight().sphare->children()) {
              if (child->name() == "ShadeAbove") above = child;
              if (child->name() == "ShadeBelow") below = child;
            }
            const host::Vec3 top = ui().lineRoot->InverseTransformPoint(above->position());
            const host::Vec3 bottom = ui().lineRoot->InverseTransformPoint(below->position());
            const float holeX = bottom.x;
            const float holeHeight = top.y - bottom.y;
            const float tileX = tile.gameObject().localPosition.x + 136.0f;
            // Is any tile in the lit lane at the lit row?
            bool over = false;
            for (const NoteSimple* other : ui().listNoteActive) {
              const float x = other->gameObject().localPosition.x + 136.0f;
              if (std::abs(x - holeX) < 10.0f && other->Y() < tile.Y() + 480.0f &&
                  other->Y() + static_cast<float>(other->height) > tile.Y())
                over = true;
            }
            stops.push_back(
                {spotlight().lblTutorial->text, tile.isLongNote, holeHeight, holeX, tileX, over});
          }
          lastState = now;
          return ui().currenTileTutorial > 8 || gameOvers > 0;
        },
        8000));
    ASSERT_EQ(stops.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE("stop " + std::to_string(i + 1));
      EXPECT_EQ(stops[i].tileLong, c.litLong[i]);
      EXPECT_EQ(stops[i].message, texts.Get(c.litLong[i] ? "156" : "155"));
      EXPECT_NEAR(stops[i].holeX, stops[i].tileX, 1.0f);
      EXPECT_TRUE(stops[i].holeOverATile);
      // A long tile's hole is taller than a short tile's.
      if (c.litLong[i])
        EXPECT_GT(stops[i].holeHeight, 480.0f + 2.0f * 18.0f + 100.0f);
      else
        EXPECT_NEAR(stops[i].holeHeight, 480.0f + 2.0f * 18.0f, 1.0f);
    }
    EXPECT_EQ(stops[2].message, texts.Get("tutorial_empty_spaces"));
    EXPECT_GT(std::abs(stops[2].holeX - stops[2].tileX), 100.0f);
    EXPECT_FALSE(stops[2].holeOverATile);
    world().Destroy(&player->gameObject());
    Frames(60 * 6);
  }
}

// The spotlight on the first guided tile, drawn by the real renderer (kept in the folder that
// TILES_SHOT_DIR names, else in the test's data folder).
TEST_F(TutorialTest, SpotlightScreenshotShowsTheGuidedTileLit) {
  ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(540, 960), "");
  host::Renderer::Instance().Install(engine());
  // The pack's texts, as the game shows them.
  if (const auto texts = host::ReadWholeFile(TILES_SOURCE_DIR "/content/pack/localization.csv")) {
    host::Localization::Instance().LoadCSV(*texts);
  }
  OpenTutorial(true);
  BoardTestPlayer* player = AddPlayer();
  player->tutorialTapDelay = -1.0f;
  ASSERT_TRUE(UntilStop());
  Frames(40);
  const char* dir = std::getenv("TILES_SHOT_DIR");
  const std::filesystem::path path =
      (dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : dataDir) /
      "tutorial-spotlight.png";
  EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(path), "");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(spotlight().lblTutorial->text, host::Localization::Instance().Get("155"));
  // On to the closing card, drawn over the stopped board.
  player->tutorialTapDelay = 1.6f;
  ASSERT_TRUE(RunUntil([&] { return spotlight().showingComplete(); }, 6000));
  Frames(20);
  const std::filesystem::path card = path.parent_path() / "tutorial-complete.png";
  EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(card), "");
  EXPECT_TRUE(std::filesystem::exists(card));
}

}  // namespace
