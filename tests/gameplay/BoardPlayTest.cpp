// Whole runs on a headless board, played by the test player through real input injection.
#include <gtest/gtest.h>

#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/LineCenterGamePlay.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/PerfectControl.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/input/Input.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using testing_support::BoardTest;

// Each test starts a run from a made-up level, steps the engine frame by frame until a condition
// holds, then reads the outcome from shared state: the static counters, the gameplay data, the
// stream's current state and the fixture's count of game-over events. Presses come from a test
// player component, from touches queued by hand, from direct calls on the board, or from the board
// itself in its automatic modes. Tests without a player must start the game themselves, after
// StartRun has laid out the tiles. Tests that loop over cases rebuild the fixture for each one, so
// no case inherits another's score.
class BoardPlayTest : public BoardTest {
 protected:
  BoardTestPlayer* AddPlayer() {
    return world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  }
  InGameUIController& ui() { return *board.board; }
  GameState state() const { return board.stream->currentState; }
};

// A loop has three segments, so a track count of 3 means that all 30 tiles have been pressed and
// the next loop has not yet scored. A perfect press is worth 3 points, hence 30 x 3 = 90.
TEST_F(BoardPlayTest, PerfectPlayThroughALoopEarnsThreeStarsAndFullScore) {
  StartRun(testing_support::MakeLevel(30));
  BoardTestPlayer* player = AddPlayer();
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::Playing; }, 10));
  // One loop of 30 tiles, then the start of the next.
  ASSERT_TRUE(RunUntil([&] { return TessaroGameplayData::Instance().inGameTrack >= 3; }));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(TessaroGameplayData::Instance().Star(), 3);
  EXPECT_EQ(Counter::pefect, 30);
  EXPECT_EQ(Counter::good + Counter::bad, 0);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 90);
  EXPECT_EQ(Counter::GetHideScore(), 90);
  EXPECT_EQ(player->presses, 30);
  // The board keeps one entry per recycled tile: still six level entries in play.
  EXPECT_GE(ui().GetCountNoteActive(), 5);
  EXPECT_LE(ui().GetCountNoteActive(), 6);
}

TEST_F(BoardPlayTest, APerfectPlayerRatesEveryPressPerfectAtAnySpeed) {
  // A fast board: by the third loop a frame moves it about 110 units, more than the perfect
  // window's 60 each way, so only pressing on the nearest frame keeps every press perfect.
  // The player may run before or after the board in the frame, by touches or by lane keys.
  struct Case {
    bool beforeBoard;
    BoardTestPlayer::Route route;
  };
  const Case cases[] = {{false, BoardTestPlayer::Route::Touches},
                        {true, BoardTestPlayer::Route::Touches},
                        {false, BoardTestPlayer::Route::LaneKeys},
                        {true, BoardTestPlayer::Route::LaneKeys}};
  for (const Case& c : cases) {
    // SetUp and TearDown bracket each case. An ASSERT that fails in between returns with the
    // fixture still set up, which is what the final automatic TearDown expects.
    SetUp();
    song->beginDistanceBySecond = 3000.0f;
    auto level = testing_support::MakeLevel(30, 1.0f, 0.5f, {4, 13}, 1.0f, {7, 20});
    // Tile 4 is due at 1 + 4 x 0.5 = 3 s and is held for 1 s. Tile 5 would come at 3.5 s, in the
    // middle of the hold, so it moves to 4.5 s.
    for (std::size_t i = 5; i < level.size(); ++i) level[i].timeAppear += 1.0f;  // hold room
    StartRun(level);
    // Where the component sits decides its turn in the frame: on the board's root in one case, on
    // an object of its own in the other.
    BoardTestPlayer* player =
        c.beforeBoard ? board.root->AddComponent<BoardTestPlayer>() : AddPlayer();
    player->route = c.route;
    // Nine segments are three loops. Stopping on a game over as well makes a lost run fail at once
    // on the checks below, instead of running on to the frame limit.
    ASSERT_TRUE(RunUntil(
        [&] { return TessaroGameplayData::Instance().inGameTrack >= 9 || gameOvers > 0; }, 20000));
    EXPECT_EQ(gameOvers, 0);
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_GE(Counter::pefect, 90) << c.beforeBoard;
    EXPECT_EQ(Counter::good + Counter::bad, 0) << (c.beforeBoard ? "before" : "after")
                                               << " the board, route " << static_cast<int>(c.route);
    TearDown();
  }
  SetUp();  // the fixture tears down once more
}

// An offset of 150 units either way is outside the perfect window of 60 but still inside the good
// one, so these runs should lose no tile.
TEST_F(BoardPlayTest, EarlyAndLatePressesAreGoodLaneKeysWorkToo) {
  struct Case {
    float offset;
    BoardTestPlayer::Route route;
    // Points at the static counter this case should fill, so that one comparison serves both
    // ratings.
    int* counter;
  };
  const Case cases[] = {
      {-150.0f, BoardTestPlayer::Route::Touches, &Counter::good},
      {150.0f, BoardTestPlayer::Route::LaneKeys, &Counter::good},
      {0.0f, BoardTestPlayer::Route::LaneKeys, &Counter::pefect},
  };
  for (const Case& c : cases) {
    SetUp();
    StartRun(testing_support::MakeLevel(12));
    BoardTestPlayer* player = AddPlayer();
    player->pressOffset = c.offset;
    player->route = c.route;
    // Waits for the ratings as well as the presses, because the player may have sent a press that
    // the board has not rated yet.
    ASSERT_TRUE(RunUntil(
        [&] { return player->presses >= 8 && Counter::pefect + Counter::good + Counter::bad >= 8; },
        3000));
    // The expected counter equals the sum of all three only when no press got another rating.
    EXPECT_EQ(*c.counter, Counter::pefect + Counter::good + Counter::bad) << c.offset;
    EXPECT_EQ(gameOvers, 0);
    TearDown();
  }
  SetUp();  // the fixture tears down once more
}

// With missAtPress at 5 the player makes four presses and lets the fifth tile go by. Touch is shut
// off as soon as the state changes, while the game-over event comes later.
TEST_F(BoardPlayTest, AMissedTileEndsTheRunAfterItsSequence) {
  StartRun(testing_support::MakeLevel(30));
  BoardTestPlayer* player = AddPlayer();
  player->missAtPress = 5;
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::GameOver; }));
  EXPECT_EQ(player->presses, 4);
  EXPECT_FALSE(ui().canTouch);
  EXPECT_EQ(gameOvers, 0) << "the event waits for the sequence";
  // 0.4 s + 0.4 s + 0.5 s later the sequence ends and the event is raised.
  Frames(60);
  EXPECT_EQ(gameOvers, 0);
  Frames(30);
  EXPECT_EQ(gameOvers, 1);
  EXPECT_EQ(state(), GameState::GameOver);
  EXPECT_TRUE(ui().GetLastNoteCanTouch() != nullptr) << "the missed tile is clickable again";
}

// The third press goes wrong, so two perfect ratings remain. The marker is found by looking
// through every object in the world for its component.
TEST_F(BoardPlayTest, AWrongPressLeavesARedMarkerAndEndsTheRun) {
  StartRun(testing_support::MakeLevel(30));
  BoardTestPlayer* player = AddPlayer();
  player->wrongAtPress = 3;
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::GameOver; }));
  EXPECT_EQ(Counter::pefect, 2);
  bool marker = false;
  for (const auto& o : world().objects()) marker = marker || o->GetComponent<NoteDie>() != nullptr;
  EXPECT_TRUE(marker);
  ASSERT_TRUE(RunUntil([&] { return gameOvers == 1; }, 120));
  Frames(130);  // the marker goes after two seconds
  marker = false;
  for (const auto& o : world().objects()) marker = marker || o->GetComponent<NoteDie>() != nullptr;
  EXPECT_FALSE(marker);
}

TEST_F(BoardPlayTest, LongTilesFillWhileHeldAndPayTheirBonus) {
  // Tile 2 is a long tile of 2 s: 960 units, bonus 1.
  StartRun(testing_support::MakeLevel(15, 1.0f, 1.0f, {2}, 2.0f));
  // This must be a reference: the times are changed in the live level data after the run has
  // started. The long tile lasts from 3 s to 5 s, so tile 3 moves from 4 s to 6 s.
  auto& notes = TessaroGameplayData::Instance().notesData;
  for (std::size_t i = 3; i < notes.size(); ++i) notes[i].timeAppear += 2.0f;  // room for the hold
  BoardTestPlayer* player = AddPlayer();
  ASSERT_TRUE(RunUntil([&] { return player->holdsDone == 1; }, 3000));
  EXPECT_EQ(gameOvers, 0);
  // Three presses at 3 points, the long tile's press at 3 and its bonus of 1.
  ASSERT_TRUE(RunUntil([&] { return player->presses >= 4; }, 600));
  // The score is compared with the presses already rated, not with those sent, so a fourth press
  // still on its way cannot upset the sum. With four rated it is 4 x 3 + 1 = 13.
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), Counter::pefect * 3 + 1);
}

TEST_F(BoardPlayTest, LiftingALongTileEarlyGivesNoBonus) {
  StartRun(testing_support::MakeLevel(15, 1.0f, 1.0f, {0}, 3.0f));
  Frames(1);
  // Start by hand, then press the long tile and let go at once.
  const host::Vec3 start = ui().startObj->gameObject().localPosition;
  // Lanes are 272 units wide, so 136 is the middle of the start tile's lane. Began and Ended are
  // queued together and make a complete tap within one frame.
  const host::Vec2 startPoint = ui().BoardToScreen({start.x + 136.0f, 240.0f, 0.0f});
  ui().QueueSyntheticTouch(5, host::TouchPhase::Began, startPoint);
  ui().QueueSyntheticTouch(5, host::TouchPhase::Ended, startPoint);
  Frames(1);
  ASSERT_EQ(state(), GameState::Playing);
  NoteSimple* first = ui().listNoteActive.front();
  ASSERT_TRUE(first->isLongNote);
  // Lets the perfect line climb 240 units into the tile before pressing, about half a second at
  // 480 units a second.
  ASSERT_TRUE(RunUntil([&] { return ui().GetPerfectLocation().y >= first->Y() + 240.0f; }, 600));
  ui().QueueSyntheticTouch(6, host::TouchPhase::Began,
                           KeyboardLanes::LanePoint(ui(), first->indexColumn));
  Frames(1);
  EXPECT_TRUE(first->GetFinish());
  // The release carries the same touch id, 6, as the press; that ties it to this hold.
  ui().QueueSyntheticTouch(6, host::TouchPhase::Ended,
                           KeyboardLanes::LanePoint(ui(), first->indexColumn));
  Frames(120);
  // static_cast checks nothing at run time. It relies on the isLongNote assertion above.
  auto* multi = static_cast<NoteMulti*>(first);
  EXPECT_FALSE(multi->IsMoveCompleted());
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 3) << "only the press itself";
}

// Drives the press rules directly, with no frames in between, so the tiles stay where StartRun put
// them. Tile 1 must wait for tile 0, while the silent half of a pair is exempt from the order and
// does not advance the press count.
TEST_F(BoardPlayTest, PressingOutOfOrderDoesNothingButTheSilentPartnerMay) {
  StartRun(testing_support::MakeLevel(15, 1.0f, 1.0f, {}, 1.0f, {1}));
  board.stream->OnStartGame();
  auto& tiles = ui().listNoteActive;
  ASSERT_GE(tiles.size(), 3u);
  // tiles[0] entry 0; tiles[1] and tiles[2] the paired row of entry 1 (sounding, silent).
  ASSERT_TRUE(tiles[2]->isSilentNote);
  EXPECT_FALSE(ui().CanTouchNote(tiles[1]));
  EXPECT_TRUE(ui().CanTouchNote(tiles[2]));
  EXPECT_TRUE(ui().CanTouchNote(tiles[0]));
  ui().ApplyPress(tiles[2], nullptr, 3);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 3);
  EXPECT_EQ(TessaroGameplayData::Instance().inGamePointPress, 0) << "silent: scores only";
  ui().ApplyPress(tiles[2], nullptr, 3);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 3) << "a second press does nothing";
}

TEST_F(BoardPlayTest, WrongPressRuleByRow) {
  StartRun(testing_support::MakeLevel(15));
  board.stream->OnStartGame();
  NoteSimple* first = ui().listNoteActive.front();
  // The neighbouring column, wrapping from 3 back to 0, so it is always a real lane without this
  // tile.
  const int empty = (first->indexColumn + 1) % 4;
  // The rule takes a touch in screen coordinates, so a board point is converted first. For column
  // 3 the x used below is 3 x 272 + 100 = 916, inside that lane's 816 to 1088.
  auto touchAt = [&](float boardX, float boardY) {
    TouchCover t(3);
    const host::Vec2 s = ui().BoardToScreen({boardX, boardY, 0});
    t.position = {s.x, s.y, 0};
    return t;
  };
  const float rowY = first->Y() + 100.0f;
  EXPECT_TRUE(ui().CheckGameOver(touchAt(empty * 272.0f + 100.0f, rowY)));
  EXPECT_FALSE(ui().CheckGameOver(touchAt(first->indexColumn * 272.0f + 100.0f, rowY)));
  EXPECT_FALSE(ui().CheckGameOver(touchAt(empty * 272.0f + 100.0f, 200.0f))) << "start row";
  // Once the row's tile is pressed, the very touch that was fatal above no longer counts as wrong.
  ui().ApplyPress(first, nullptr, 3);
  EXPECT_FALSE(ui().CheckGameOver(touchAt(empty * 272.0f + 100.0f, rowY))) << "row already pressed";
}

TEST_F(BoardPlayTest, TheLevelsLastTilePausesTheBoardBeforeTheNextLoop) {
  StartRun(testing_support::MakeLevel(9));
  AddPlayer();
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::Paused; }));
  const float camY = ui().noteCamera->gameObject().localPosition.y;
  // At 140 frames, about 2.3 s, the pause must still hold. Play must then resume within the 30
  // frames that follow, so the pause is bounded from both sides.
  Frames(140);
  EXPECT_EQ(state(), GameState::Paused);
  EXPECT_FLOAT_EQ(ui().noteCamera->gameObject().localPosition.y, camY) << "the board stands still";
  ASSERT_TRUE(RunUntil([&] { return state() == GameState::Playing; }, 30));
  EXPECT_EQ(gameOvers, 0);
}

// No test player is added, so all 30 presses come from the board. The flag is set before StartRun,
// and the ratings are summed because only the number of presses matters here.
TEST_F(BoardPlayTest, AutoPlayPressesEveryTileItself) {
  GameConsts::isPlayAuto = true;
  StartRun(testing_support::MakeLevel(30));
  board.stream->OnStartGame();
  ASSERT_TRUE(RunUntil([&] { return TessaroGameplayData::Instance().inGameTrack >= 3; }));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 30);
}

TEST_F(BoardPlayTest, TheLineLookIsChosenOnceWithTheTemplates) {
  // The first tile made from the templates chooses them and gives the centre line look 0 (no
  // lines); tiles made later, when a pool runs dry in play, change nothing.
  StartRun(testing_support::MakeLevel(30, 1.0f, 0.5f, {}, 1.0f, {3, 7, 12, 20, 25}));
  ASSERT_TRUE(ui().templatesChosen);
  ASSERT_FALSE(ui().line->listSprite.empty());
  for (auto* s : ui().line->listSprite) EXPECT_FALSE(s->gameObject().activeSelf());
  // Shown again by hand: a later look change would hide them.
  for (auto* s : ui().line->listSprite) s->gameObject().SetActive(true);
  AddPlayer();
  const std::size_t made = world().objects().size();
  ASSERT_TRUE(RunUntil([&] { return TessaroGameplayData::Instance().inGameTrack >= 6; }));
  // Without this growth the last check would prove nothing, since no tile would have been made
  // from the templates during play.
  EXPECT_GT(world().objects().size(), made) << "the paired rows made the pools grow";
  for (auto* s : ui().line->listSprite) EXPECT_TRUE(s->gameObject().activeSelf());
}

TEST_F(BoardPlayTest, ListeningModePlaysItselfAndScoresNothing) {
  StartRun(testing_support::MakeLevel(15, 1.0f, 1.0f, {2}, 1.5f));
  board.stream->isListenThisSong = true;  // set after the first tiles were placed
  board.stream->OnStartGame();
  ASSERT_EQ(state(), GameState::AutoPlay);
  // The press count still advances in listening mode, so it can measure progress where score and
  // ratings stay at zero.
  ASSERT_TRUE(RunUntil([&] { return TessaroGameplayData::Instance().inGamePointPress >= 8; }, 900));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 0);
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 0);
}

TEST_F(BoardPlayTest, ListeningModeFillsLongTilesByItself) {
  StartRun(testing_support::MakeLevel(15, 1.0f, 1.0f, {1}, 1.5f));
  NoteMulti* held = nullptr;
  // Only entry 1 of this level is long, so the search finds that tile wherever it stands in the
  // active list.
  for (NoteSimple* tile : ui().listNoteActive) {
    if (tile->isLongNote) held = static_cast<NoteMulti*>(tile);
  }
  ASSERT_NE(held, nullptr);
  board.stream->isListenThisSong = true;
  board.stream->OnStartGame();
  // GetFinish turns true when the press is taken, and IsMoveCompleted only when the fill reaches
  // the end, so the two waits cover the start and the end of the hold.
  ASSERT_TRUE(RunUntil([&] { return held->GetFinish(); }, 600));
  EXPECT_TRUE(held->isActiveAuto);
  EXPECT_TRUE(RunUntil([&] { return held->IsMoveCompleted(); }, 600));
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 0) << "its bonus is not scored either";
}

// No run is started: switching the board's root off and on is enough to change the flag.
TEST_F(BoardPlayTest, TheBoardMarksTheGameScreenAsInPlayWhileActive) {
  EXPECT_TRUE(GlobalService::Instance()->IsPlayingScene());
  board.root->SetActive(false);
  EXPECT_FALSE(GlobalService::Instance()->IsPlayingScene());
  board.root->SetActive(true);
  EXPECT_TRUE(GlobalService::Instance()->IsPlayingScene());
}

TEST_F(BoardPlayTest, CameraRisesByScrollSpeedTimesFrameTime) {
  StartRun(testing_support::MakeLevel(15));
  board.stream->OnStartGame();
  Frames(120);  // the smoothed frame time settles on 1/60 s
  const float before = ui().noteCamera->gameObject().localPosition.y;
  Frames(1);
  // At 480 units a second and 60 frames a second the camera climbs 480 / 60 = 8 units a frame.
  EXPECT_NEAR(ui().cacheDeltaMove.y, 480.0f / 60.0f, 1e-3f);
  EXPECT_NEAR(ui().noteCamera->gameObject().localPosition.y - before, 8.0f, 1e-3f);
}

}  // namespace

TEST_F(BoardPlayTest, TheRatingPopUpShowsOneLabelAtATime) {
  StartRun(testing_support::MakeLevel(30));
  PerfectControl* ratings = nullptr;
  for (const auto& o : world().objects()) {
    if (auto* c = o->GetComponent<PerfectControl>()) ratings = c;
  }
  ASSERT_NE(ratings, nullptr);
  // Ratings one after the other, each while the one before is still held or fading.
  const int sequence[] = {3, 1, 2, 3, 3, 1};
  for (const int status : sequence) {
    ratings->ShowStatus(status);
    // Three frames are 0.05 s, short enough that the label before would still be showing if the
    // new one did not replace it. The sequence also repeats a status, 3 after 3.
    Frames(3);
    int visible = 0;
    const PerfectEffect* shown = nullptr;
    for (const PerfectEffect* slot : ratings->lstPerfect) {
      if (slot->Visible()) {
        ++visible;
        shown = slot;
      }
    }
    // This has to be an ASSERT: with no visible slot, shown is still null and the next line would
    // dereference it.
    ASSERT_EQ(visible, 1) << "after status " << status;
    EXPECT_EQ(shown->shown, status);
  }
}
