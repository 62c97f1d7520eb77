// Steady play on the board allocates nothing: presses, holds, ratings, score and awards included.
#include <gtest/gtest.h>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/ui/Localization.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/support/AllocationCounter.hpp"

namespace {

using testing_support::AllocationCounter;

class BoardAllocationTest : public testing_support::BoardTest {};

TEST_F(BoardAllocationTest, ALoopWithPressesHoldsAndAnAwardAllocatesNothing) {
  // The banner's texts, as the content pack's table has them.
  ASSERT_EQ(host::Localization::Instance().LoadCSV(
                "KEY,English\n146,Three stars! Keep going!\n175,Second crown!\n"),
            "");
  // Short tiles and two long tiles (held by the player). No paired rows: every recycled tile
  // brings one new entry, so each paired entry leaves one tile more on the board for good and
  // the pools grow with it; that is not steady play.
  auto level = testing_support::MakeLevel(30, 1.0f, 0.5f, {4, 13}, 1.0f);
  for (std::size_t i = 5; i < level.size(); ++i) level[i].timeAppear += 1.0f;  // hold room
  StartRun(level);
  auto* player = world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  TessaroGameplayData& run = TessaroGameplayData::Instance();
  // Two loops fill the glows and the caches; a loop pause follows each.
  for (int loop = 0; loop < 2; ++loop) {
    ASSERT_TRUE(RunUntil([&] { return board.stream->currentState == GameState::Paused; }));
    ASSERT_TRUE(RunUntil([&] { return board.stream->currentState == GameState::Playing; }, 300));
  }
  EXPECT_EQ(board.stream->endlessLabel->text, "Second crown!") << "the banner of the 2nd crown";
  const int pressesBefore = player->presses;
  const int holdsBefore = player->holdsDone;
  const int scoreBefore = Counter::GetQuantity(Counter::KeyScore);

  // The third loop up to its last tile: 30 presses, 2 holds, the third crown.
  AllocationCounter::Start(true);
  const bool reached = RunUntil([&] { return run.inGameTrack >= 9 || gameOvers > 0; }, 3000);
  AllocationCounter::Stop();
  ASSERT_TRUE(reached);
  EXPECT_EQ(gameOvers, 0);
  EXPECT_GE(player->presses - pressesBefore, 30);
  EXPECT_EQ(player->holdsDone - holdsBefore, 2);
  EXPECT_GT(Counter::GetQuantity(Counter::KeyScore), scoreBefore);
  EXPECT_EQ(run.Star(), 6);
  EXPECT_EQ(AllocationCounter::Allocations(), 0);
  EXPECT_EQ(AllocationCounter::Frees(), 0);
}

}  // namespace
