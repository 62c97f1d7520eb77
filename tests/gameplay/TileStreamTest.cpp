// The tile stream: column rules, loop placement, score by rating, continue rule and price.
#include <gtest/gtest.h>

#include <set>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using testing_support::BoardTest;

class TileStreamTest : public BoardTest {
 protected:
  ChordiaGamePlay& stream() { return *board.stream; }
};

TEST_F(TileStreamTest, RandomColumnsNeverRepeatEitherOfTheLastTwo) {
  for (int i = 0; i < 200; ++i) {
    stream().lastGeneratedTileColumn = 1;
    stream().last2GeneratedTileColumn = 2;
    const int c = stream().NextColumn(5, NoteDataType::Single, true, NoteDataType::Single);
    EXPECT_TRUE(c == 0 || c == 3) << c;
  }
  EXPECT_EQ(stream().NextColumn(0, NoteDataType::Single, false, NoteDataType::Single), 0)
      << "the first entry of a run is in column 0";
}

TEST_F(TileStreamTest, PairedRowsStepAcrossColumns) {
  // After a paired long row in column 1, a paired short row goes two columns over...
  stream().lastGeneratedTileColumn = 1;
  stream().lastDualTileIndex = -1;
  EXPECT_EQ(stream().NextColumn(10, NoteDataType::Dual_Single, true, NoteDataType::Dual_Multi), 3);
  EXPECT_EQ(stream().lastDualTileIndex, 10);
  // ...unless the previous such step was on the entry just before: then one over.
  EXPECT_EQ(stream().NextColumn(11, NoteDataType::Dual_Single, true, NoteDataType::Dual_Multi), 0);
  // A paired short row, or a tile after one, goes one column over.
  stream().lastGeneratedTileColumn = 3;
  EXPECT_EQ(stream().NextColumn(12, NoteDataType::Single, true, NoteDataType::Dual_Single), 0);
  EXPECT_EQ(stream().NextColumn(13, NoteDataType::Dual_Single, true, NoteDataType::Single), 1);
}

TEST_F(TileStreamTest, LoopsRepeatTheLevelFurtherUp) {
  StartRun(testing_support::MakeLevel(6, 1.0f, 0.5f));
  auto& board_ = *board.board;
  ASSERT_EQ(board_.GetCountNoteActive(), 6);
  const float first = board_.listNoteActive.front()->Y();
  EXPECT_EQ(board_.listNoteActive.front()->indexColumn, 0);
  EXPECT_FLOAT_EQ(first, 1.0f * 480.0f);
  stream().GenerateNextTile2();  // entry 6 is entry 0 of loop 1
  const NoteSimple* again = board_.listNoteActive.back();
  EXPECT_EQ(again->tileIndex, 0);
  EXPECT_EQ(again->coffLoop, 1);
  const float lastEnd = 1.0f + 0.5f * 5 + 0.0f;  // last timeAppear + duration
  EXPECT_FLOAT_EQ(again->Y() - first, 2000.0f + (lastEnd + 1.0f) * 480.0f);
  // Keep times: up to the next entry; the last entry keeps to the clip length (none loaded: 0).
  auto& notes = TessaroGameplayData::Instance().notesData;
  EXPECT_FLOAT_EQ(notes[0].timeKeepSong, 0.5f);
}

TEST_F(TileStreamTest, ScoreByRatingAndLongTileBonus) {
  StartRun(testing_support::MakeLevel(6));
  stream().IncreaseAndShowScore(3, 99);
  stream().IncreaseAndShowScore(2, 99);
  stream().IncreaseAndShowScore(1, 99);
  stream().IncreaseAndShowScore(0, 4);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 3 + 2 + 1 + 4);
  EXPECT_EQ(Counter::pefect, 1);
  EXPECT_EQ(Counter::good, 1);
  EXPECT_EQ(Counter::bad, 1);
  stream().isListenThisSong = true;
  stream().IncreaseAndShowScore(3, 1);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 10) << "listening runs score nothing";
}

TEST_F(TileStreamTest, ContinueRuleAndPrice) {
  StartRun(testing_support::MakeLevel(6));
  GameConfigModel& config = ConfigManager::Instance().GameConfigs();
  config.valueContinue.reset();
  config.maxContinuePerGame = 2;
  stream().numContinue = 1;
  EXPECT_TRUE(stream().CanContinue());
  stream().numContinue = 2;
  EXPECT_FALSE(stream().CanContinue()) << "a third game over offers no continue";

  // With fractions of the song's best: the k-th continue needs the k-th fraction of it.
  PlayerDataService::Instance().Init();
  PlayerDataService::Instance().GetPlayerData()->song_data[song->id].score = 1000;
  config.valueContinue = {0.5f, 0.8f};
  struct Offer {
    int score;
    int done;
    bool offered;
  };
  const Offer offers[] = {
      {600, 0, true},
      {600, 1, false},
      {500, 0, true} /* exactly half the best */,
      {499, 0, false},
      {800, 1, true} /* exactly the second fraction */,
  };
  for (const Offer o : offers) {
    Counter::Count(Counter::KeyScore, o.score - Counter::GetQuantity(Counter::KeyScore));
    stream().numContinue = o.done;
    EXPECT_EQ(stream().CanContinue(), o.offered) << o.score << " after " << o.done;
  }
  EXPECT_TRUE(log.Contains("_score 600"));
  // An empty list offers no continue at all (a missing one offers maxContinuePerGame).
  config.valueContinue = std::vector<float>{};
  stream().numContinue = 0;
  EXPECT_FALSE(stream().CanContinue());

  config.startingPriceToContinue = 2;
  struct Case {
    int done;
    int price;
  };
  for (const Case c : {Case{0, 2}, Case{1, 4}, Case{2, 8}}) {
    stream().numContinue = c.done;
    EXPECT_EQ(stream().GetPriceForContinuePlaying(), c.price);
  }
  stream().currentState = GameState::AutoPlay;
  stream().numContinue = 0;
  EXPECT_FALSE(stream().CanContinue());
}

// Minimised or out of focus, a running run is held; back again it goes on by itself after the
// count-in. Focus and minimise overlap: the run waits for both to be back.
TEST_F(TileStreamTest, ApplicationPauseHoldsTheRunUntilACountIn) {
  StartRun(testing_support::MakeLevel(6));
  stream().currentState = GameState::Playing;
  engine().SetApplicationPaused(true);
  engine().SetApplicationFocused(false);
  EXPECT_EQ(stream().currentState, GameState::Paused);
  Frames(120);
  engine().SetApplicationPaused(false);
  Frames(240);
  EXPECT_EQ(stream().currentState, GameState::Paused) << "still out of focus";
  engine().SetApplicationFocused(true);
  Frames(2);
  ASSERT_NE(stream().countInLabel, nullptr);
  EXPECT_TRUE(stream().countInLabel->gameObject().activeSelf());
  EXPECT_EQ(stream().countInLabel->text, "3");
  Frames(ChordiaGamePlay::kCountInSeconds * 60 - 7);
  EXPECT_EQ(stream().currentState, GameState::Paused);
  EXPECT_TRUE(stream().IsHeldForPause());
  Frames(10);
  EXPECT_EQ(stream().currentState, GameState::Playing);
  EXPECT_FALSE(stream().IsHeldForPause());
  EXPECT_EQ(stream().numContinue, 0) << "resuming is not a bought continue";

  // A run that is over stays over.
  stream().currentState = GameState::GameOver;
  engine().SetApplicationFocused(false);
  engine().SetApplicationFocused(true);
  Frames(ChordiaGamePlay::kCountInSeconds * 60 + 10);
  EXPECT_EQ(stream().currentState, GameState::GameOver);

  stream().ContinueGame(false);
  EXPECT_EQ(stream().numContinue, 1);
  Frames(40);
  EXPECT_EQ(stream().currentState, GameState::Continue);
}

}  // namespace
