// The game screen from its opening to the end of a run: loading, errors with back and retry,
// the run start and its life, the end of a run (continue offer or result screen), the scene
// arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/ContinuePopUpController.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "loader/LevelLoader.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

class MainGameSceneTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    providers->logOpenScene = [this](const std::string& name) { openings.push_back(name); };
  }
  int Openings(const std::string& name) const {
    int n = 0;
    for (const auto& o : openings) n += o == name ? 1 : 0;
    return n;
  }
  ContinuePopUpController* Offer() const {
    return dynamic_cast<ContinuePopUpController*>(
        host::SceneStack::Instance().Find("ContinuePopup"));
  }
  std::vector<std::string> openings;
};

TEST_F(MainGameSceneTest, AMissedTileFlashesRedOverItselfAndStaysRed) {
  ASSERT_NE(StartRun(), nullptr);
  ASSERT_TRUE(PlayToGameOver(5));
  InGameUIController* board = scene->Board().board;
  NoteSimple* missed = nullptr;
  for (NoteSimple* tile : board->listNoteActive) {
    if (!tile->GetFinish()) {
      missed = tile;
      break;
    }
  }
  ASSERT_NE(missed, nullptr) << "the tile that went by is still on the board";
  host::GameObject* marker = nullptr;
  int flips = 0;
  bool wasShown = false;
  bool tileHidden = false;
  // The marker comes once the board has slid back to the tile, flashes for 0.8 s, and goes
  // with the board 2 s after it came.
  for (int frame = 0; frame < 120 && marker == nullptr; ++frame) {
    Frames(1);
    tileHidden = tileHidden || !missed->gameObject().activeInHierarchy();
    for (host::GameObject* child : board->lineRoot->children()) {
      if (child->name() == "missed") marker = child;
    }
  }
  ASSERT_NE(marker, nullptr) << "a marker is laid over the missed tile";
  auto lit = [](host::GameObject* m) {
    auto* die = m->GetComponent<NoteDie>();
    return m->activeSelf() && die != nullptr && die->sprite != nullptr && die->sprite->enabled();
  };
  wasShown = lit(marker);
  for (int frame = 0; frame < 300 && flips < 7; ++frame) {
    Frames(1);
    tileHidden = tileHidden || !missed->gameObject().activeInHierarchy();
    marker = nullptr;
    for (host::GameObject* child : board->lineRoot->children()) {
      if (child->name() == "missed") marker = child;
    }
    ASSERT_NE(marker, nullptr) << "the marker stays until its flashes are done";
    if (lit(marker) != wasShown) ++flips;
    wasShown = lit(marker);
  }
  // Seven flips at the game's frame rate; the offer's own clock may let a frame take longer.
  EXPECT_GE(flips, 3) << "it flashes";
  Frames(10);
  EXPECT_TRUE(lit(marker)) << "and stays";
  EXPECT_FALSE(tileHidden) << "the tile itself stays in sight under it";
  EXPECT_FLOAT_EQ(marker->localPosition.x, missed->gameObject().localPosition.x) << "its lane";
  EXPECT_FLOAT_EQ(marker->localPosition.y, missed->Y()) << "its rows";
  auto* red = marker->GetComponent<NoteDie>();
  ASSERT_NE(red, nullptr);
  ASSERT_NE(red->sprite, nullptr);
  EXPECT_GT(red->sprite->sortingOrder, missed->sprite->sortingOrder) << "drawn over the tile";
  // Still red under the continue offer; taken away when the run goes on.
  Frames(120);
  ASSERT_EQ(Top(), "ContinuePopup");
  auto shown = [board] {
    for (host::GameObject* child : board->lineRoot->children()) {
      if (child->name() == "missed" && child->activeInHierarchy()) return true;
    }
    return false;
  };
  EXPECT_TRUE(shown());
  board->gameplay->ContinueGame(false);
  Frames(2);
  EXPECT_FALSE(shown());
}

TEST_F(MainGameSceneTest, ARunGoesFromLoadingThroughTheStartTileToGameOverForOneLife) {
  ASSERT_EQ(record().life, 15);
  ASSERT_NE(StartRun(), nullptr) << "the song loads and the run starts";
  EXPECT_EQ(record().life, 14) << "the run took one life";
  EXPECT_FALSE(scene->loadingPanel->activeSelf()) << "the loading screen makes way for the board";
  EXPECT_FALSE(scene->levelLoader->gameObject().activeSelf()) << "the loader is done";
  EXPECT_TRUE(scene->Board().board->gameStarted);
  EXPECT_TRUE(log.Contains("Song start: Lullaby"));

  // The test player presses the start tile and seven tiles, then lets the eighth go by.
  ASSERT_TRUE(PlayToGameOver(9));
  // Press nine was left undone, so eight count: the start tile and seven more.
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 8);
  EXPECT_EQ(scene->Board().board->lastGameOver, InGameUIController::GameOverCause::Missed);
  Frames(2);
  // A first loss of a normal run may be continued: the offer opens with the screen as argument.
  EXPECT_EQ(Top(), "ContinuePopup");
  EXPECT_EQ(Openings("ContinuePopup"), 1);
  ASSERT_NE(Offer(), nullptr);
  EXPECT_EQ(Offer()->maingame, scene);

  // Declined, the result screen opens with the game screen as its argument; no further life.
  Offer()->finishButton->Click();
  ASSERT_TRUE(RunUntil([this] { return opened.resultUI == 1; }, 2.0));
  // The type must match exactly: any_cast gives null even for a pointer to a base class of the
  // controller.
  const auto* data = std::any_cast<MainGameSceneController*>(&opened.resultData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*data, scene);
  EXPECT_EQ(SceneManager::Instance()->CurrentScene, Scenes::ResultUI);
  EXPECT_EQ(record().life, 14);
  EXPECT_FALSE(scene->Board().board->gameStarted);
}

TEST_F(MainGameSceneTest, ReplayFromTheResultScreenStartsAtOnceForOneMoreLife) {
  ASSERT_NE(StartRun(), nullptr);
  ASSERT_TRUE(PlayToGameOver(4));
  // With 0 here a lost run goes straight to the result screen, as the after-tutorial case further
  // down shows. With 1 the offer opens, and the next lines need it.
  host::Settings::SetInt("OFF_ADS_TUTORIAL", 1);
  Frames(2);
  ASSERT_NE(Offer(), nullptr);
  // Ends the run through the method itself; the first test covers the finish button.
  Offer()->FinishGame();
  ASSERT_TRUE(RunUntil([this] { return opened.resultUI == 1; }, 2.0));
  ASSERT_EQ(record().life, 14);

  // The argument is wrapped in std::string because std::any would otherwise store a const char*,
  // which is a different type to whoever unpacks it.
  SceneManager::Instance()->OpenScene(Scenes::MainGame, std::string("replay"));
  ASSERT_TRUE(
      RunUntil([] { return SceneManager::Instance()->CurrentScene == Scenes::MainGame; }, 2.0));
  // The state is still the one the first run reached, so the replay starts without going through
  // loading again.
  EXPECT_EQ(scene->currentState, UIState::TransitioningToGamePlay);
  EXPECT_TRUE(scene->command.empty()) << "the argument is used once";
  // Gives a late reload or second start time to show itself. Lives go from 15 to 14 for the first
  // run and to 13 for the replay, and would drop further if another run began.
  Frames(120);
  EXPECT_EQ(record().life, 13) << "one life for the replay, not a second one for a reload";
  EXPECT_EQ(log.Count("Song start: Lullaby"), 2);
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 0) << "a fresh run";
  EXPECT_TRUE(scene->Board().root->activeSelf()) << "the board is back";
  // The board is the same one, so the counter attached by the first StartRun also sees this loss.
  // With the third press undone, two are counted.
  ASSERT_TRUE(PlayToGameOver(3));
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 2);
}

TEST_F(MainGameSceneTest, ContinueFromAnotherScreenResumesTheSameRunForNoLife) {
  // A bare controller is enough here, because the test only needs some other screen to leave for.
  host::SceneStack::Instance().Register(
      "SettingUI", host::SceneKind::Screen,
      [](host::GameObject& root) { return root.AddComponent<host::SceneController>(); });
  ASSERT_NE(StartRun(), nullptr);
  AddPlayer();
  ASSERT_TRUE(RunUntil([] { return TessaroGameplayData::Instance().inGamePointPress >= 5; }, 30.0));
  const int presses = TessaroGameplayData::Instance().inGamePointPress;
  // The player lets go of the board (a long tile may be held) and goes to the settings.
  world().Destroy(playerObj);
  // Cleared because the object is gone; the AddPlayer call further down would otherwise destroy it
  // again.
  playerObj = nullptr;
  // Lifts fingers 11 to 14, so that no touch is still down when the board goes away.
  for (int finger = 11; finger < 15; ++finger) host::Input::InjectTouchEnd(finger, {0.0f, 0.0f});
  Frames(1);
  SceneManager::Instance()->OpenScene(Scenes::SettingUI);
  // Long enough for a result screen to open if leaving were treated as a loss.
  Frames(60);
  EXPECT_FALSE(scene->Board().root->activeSelf()) << "the board goes with the screen";
  EXPECT_EQ(opened.resultUI, 0) << "leaving is not losing";

  SceneManager::Instance()->OpenScene(Scenes::MainGame, std::string("continue"));
  ASSERT_TRUE(
      RunUntil([this] { return scene->Board().stream->currentState == GameState::Continue; }, 2.0));
  // A continue bought in the offer raises this count to 1; coming back from another screen must
  // leave it at 0.
  EXPECT_EQ(scene->Board().stream->numContinue, 0) << "not a paid continue";
  EXPECT_EQ(log.Count("Song start: Lullaby"), 1) << "the same run, not a new one";
  // The resumed run waits in the Continue state until the board is touched, so this tap has to
  // come before the new test player is of use.
  host::Input::InjectTouchBegin(3, {30.0f, 940.0f});
  host::Input::InjectTouchEnd(3, {30.0f, 940.0f});
  AddPlayer();
  // Four more presses than before the visit to the settings show that the old count was kept. The
  // streamed text tells a stalled run from a lost one when this fails.
  ASSERT_TRUE(RunUntil(
      [&] { return TessaroGameplayData::Instance().inGamePointPress >= presses + 4; }, 30.0))
      << "state " << ToString(scene->Board().stream->currentState) << ", lost " << gameOvers
      << ", presses " << TessaroGameplayData::Instance().inGamePointPress << " from " << presses
      << (scene->Board().board->lastGameOver == InGameUIController::GameOverCause::Missed
              ? " missed"
              : " wrong");
  EXPECT_EQ(record().life, 14);
}

TEST_F(MainGameSceneTest, ChallengeListeningAndJustAfterTheTutorialALostRunGoesToTheResult) {
  enum class Kind { Challenge, Listening, AfterTutorial };
  for (const Kind kind : {Kind::Challenge, Kind::Listening, Kind::AfterTutorial}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Each pass gets a fresh game but the same test object, so `openings` keeps the names from
    // earlier passes. The zero count at the end therefore covers every pass so far.
    TearDown();
    SetUp();
    if (kind == Kind::Challenge)
      TessaroGameplayData::Instance().btnFunc = BtnFunc::Challenge_begginer;
    // Written after SetUp so that it lands in the settings of the game just built, and before the
    // run starts.
    if (kind == Kind::AfterTutorial) host::Settings::SetInt("OFF_ADS_TUTORIAL", 0);
    ASSERT_NE(StartRun(), nullptr);
    if (kind == Kind::Challenge) {
      EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::CHALLENGE_BEGINNER);
    }
    if (kind == Kind::Listening) {
      // A run that plays itself can only end by other means than a miss: its game-over step.
      AddPlayer();
      ASSERT_TRUE(
          RunUntil([] { return TessaroGameplayData::Instance().inGamePointPress >= 3; }, 30.0));
      // The flag is raised only once the run is under way. The state then changes to game over
      // before the event is processed, which stands for the loss that a missed tile brings in the
      // other cases.
      scene->Board().stream->isListenThisSong = true;
      scene->Board().stream->ChangeStatusToGameOver();
      scene->Board().stream->ProcessGameOverEvent();
    } else {
      ASSERT_TRUE(PlayToGameOver(5));
    }
    // This shows that the kind of run holds the offer back, and not a continue rule that would
    // have refused anyway.
    ASSERT_TRUE(scene->Board().stream->CanContinue()) << "the rule alone would offer one";
    ASSERT_TRUE(RunUntil([this] { return opened.resultUI == 1; }, 2.0));
    EXPECT_EQ(Openings("ContinuePopup"), 0);
    EXPECT_FALSE(host::SceneStack::Instance().IsOpen("ContinuePopup"));
    EXPECT_FALSE(scene->Board().board->gameStarted);
  }
}

TEST_F(MainGameSceneTest, ATutorialRunTakesNoLifeAndTheNextNormalRunDoes) {
  // Set before StartRun, because the game mode checked below follows from it.
  TessaroGameplayData::Instance().btnFunc = BtnFunc::Tutorial;
  ASSERT_NE(StartRun(), nullptr);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  EXPECT_EQ(record().life, 15);

  // Back to the song list and a normal run of the same song.
  scene->QuitRun();
  ASSERT_TRUE(RunUntil([this] { return opened.songList == 1; }, 2.0));
  Frames(2);
  // The test does not reset btnFunc itself, so the NORMAL mode checked next shows that the
  // tutorial choice did not outlive its run.
  ASSERT_NE(StartRun(), nullptr);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);
  EXPECT_EQ(record().life, 14);
}

TEST_F(MainGameSceneTest, AFailedDownloadOffersBackAndRetryAndTakesNoLife) {
  // The edit changes only the copy that becomes the current song, so choosing "lullaby" again at
  // the end brings back the working paths.
  ChooseSong("lullaby", [](ConfigSongDataItem& s) {
    s.storeID = "lullaby-missing";
    s.urlNoteData = "songs/no-such-file.mid";
  });
  ASSERT_NE(OpenGame(), nullptr);
  ASSERT_TRUE(RunUntil([this] { return scene->currentState == UIState::DownloadError; }, 60.0));
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Song download failed with error: "));
  EXPECT_TRUE(scene->backButton->gameObject().activeSelf());
  EXPECT_TRUE(scene->retryButton->gameObject().activeSelf());
  EXPECT_FALSE(scene->progressbar->gameObject().activeSelf());
  EXPECT_EQ(scene->lbMessage->key(), "126");
  EXPECT_EQ(record().life, 15);

  // Retry loads again (and fails again); back leaves for the song list.
  scene->retryButton->Click();
  // Waits for a second log entry and not for the state: the state is already DownloadError when
  // retry is clicked, so a wait on it could end before the new attempt.
  ASSERT_TRUE(
      RunUntil([this] { return log.Count("Song download failed with error: ") == 2; }, 60.0));
  EXPECT_EQ(scene->currentState, UIState::DownloadError);
  scene->backButton->Click();
  ASSERT_TRUE(RunUntil([this] { return opened.songList == 1; }, 2.0));

  // The song chosen again with its files: it loads and starts, for a life.
  ChooseSong("lullaby");
  // Both failed attempts left the lives at 15, so this first real run brings them to 14.
  ASSERT_NE(StartRun(), nullptr);
  EXPECT_EQ(record().life, 14);
}

TEST_F(MainGameSceneTest, TheWidgetsFollowTheLoadingState) {
  ASSERT_NE(OpenGame(), nullptr);
  ASSERT_TRUE(
      RunUntil([this] { return scene->currentState == UIState::TransitioningToGamePlay; }, 60.0));
  struct Case {
    UIState state;
    bool buttons;
    const char* message;
  };
  // The song is on this machine now (read from the pack, stored in the data folder): loading it
  // again is preparing it, not downloading it.
  const Case cases[] = {
      {UIState::Initialized, false, "91"},      {UIState::Downloading, false, "91"},
      {UIState::ParsingLevelData, false, "91"}, {UIState::DownloadError, true, "126"},
      {UIState::ParseError, true, "126"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.state));
    scene->ChangeState(c.state);
    EXPECT_TRUE(scene->loadingPanel->activeSelf());
    EXPECT_EQ(scene->backButton->gameObject().activeSelf(), c.buttons);
    EXPECT_EQ(scene->retryButton->gameObject().activeSelf(), c.buttons);
    EXPECT_EQ(scene->progressbar->gameObject().activeSelf(), !c.buttons);
    EXPECT_EQ(scene->lbMessage->key(), c.message);
  }
  // From a content server, a song not stored yet is downloading.
  host::net::UrlPolicy::SetContentBase("http://127.0.0.1:9/");
  std::filesystem::remove(GlobalService::Instance()->CurrentSongPlay()->GetLocalNoteDataPath());
  scene->ChangeState(UIState::Downloading);
  EXPECT_EQ(scene->lbMessage->key(), "90");
  // The run's state leaves the widgets as they are.
  scene->ChangeState(UIState::ParseError);
  scene->ChangeState(UIState::TransitioningToGamePlay);
  EXPECT_EQ(scene->lbMessage->key(), "126");
  EXPECT_TRUE(scene->backButton->gameObject().activeSelf());
}

TEST_F(MainGameSceneTest, ShownTwiceWithoutBeingHiddenEachLoaderEventHasOneListener) {
  ASSERT_NE(OpenGame(), nullptr);
  // Opening the game has already shown the screen once, so these calls make three showings with no
  // hiding between them.
  scene->OnShown();
  scene->OnShown();
  // Three showings that each added a listener would give a size of 3, and one parsed song would
  // then be handled three times.
  EXPECT_EQ(scene->levelLoader->OnSongParsed.size(), 1u);
  EXPECT_EQ(scene->levelLoader->OnDownloadSongError.size(), 1u);
  EXPECT_EQ(scene->levelLoader->OnDownloadSongProgress.size(), 1u);
  ASSERT_TRUE(
      RunUntil([this] { return scene->currentState == UIState::TransitioningToGamePlay; }, 60.0));
  // Leaves time for a second start to appear before the log and the lives are checked.
  Frames(30);
  EXPECT_EQ(log.Count("Song start: Lullaby"), 1);
  EXPECT_EQ(record().life, 14) << "one run, one life";
}

}  // namespace
}  // namespace game_test
