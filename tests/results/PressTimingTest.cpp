// The press timing record and what shows it: the offsets of real presses made early and late on
// the board, the record's storage rules, the hit-error meter in play and the result screen's
// summary made from the same record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameplay/HitErrorMeter.hpp"
#include "gameplay/PressTiming.hpp"
#include "gameplay/RunState.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "results/TimingSummary.hpp"
#include "tests/results/ResultTestSupport.hpp"
#include "tests/support/AllocationCounter.hpp"

namespace {

using result_test::ResultTest;

class PressTimingTest : public ResultTest {
 protected:
  HitErrorMeter* Meter() { return world().FindObjectOfType<HitErrorMeter>(true); }
};

TEST(PressTimingRecord, OffsetsAreDistanceOverSpeedAndTheLatestPressesAreKept) {
  PressTiming timing;
  timing.Record(-60.0f, 600.0f, 3);  // 60 units before the line at 600 units/s: 100 ms early
  timing.Record(30.0f, 600.0f, 2);
  timing.Record(5.0f, 0.0f, 3);  // a board that does not move times nothing
  ASSERT_EQ(timing.Count(), 2u);
  EXPECT_FLOAT_EQ(timing.At(0).offsetMs, -100.0f);
  EXPECT_FLOAT_EQ(timing.At(1).offsetMs, 50.0f);
  EXPECT_EQ(timing.At(1).rating, 2);
  EXPECT_FLOAT_EQ(timing.MeanMs(), -25.0f);
  EXPECT_EQ(timing.EarlyCount(10.0f), 1);
  EXPECT_EQ(timing.LateCount(10.0f), 1);
  // Bins of 20 ms over ±150: -100 in bin 2, +50 in bin 10; beyond the range in the end bins.
  timing.Record(-600.0f, 600.0f, 1);
  timing.Record(600.0f, 600.0f, 1);
  const std::vector<int> bins = timing.Histogram(15, 150.0f);
  EXPECT_EQ(bins, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));

  for (std::size_t i = 0; i < PressTiming::kCapacity + 10; ++i) {
    timing.Record(static_cast<float>(i), 1000.0f, 3);
  }
  EXPECT_EQ(timing.Count(), PressTiming::kCapacity);
  EXPECT_EQ(timing.Recorded(), PressTiming::kCapacity + 14);
  EXPECT_FLOAT_EQ(timing.At(0).offsetMs, 10.0f) << "the oldest presses made room";
  EXPECT_FLOAT_EQ(timing.Latest().offsetMs, static_cast<float>(PressTiming::kCapacity + 9));
  timing.Reset();
  EXPECT_EQ(timing.Count(), 0u);
}

TEST_F(PressTimingTest, RealPressesMadeEarlyOrLateAreRecordedWithTheirSignAndSize) {
  // The first ten seconds of the test song scroll 480 units a second: 48 units are 100 ms.
  struct Case {
    float offset;
    float expectMs;
  };
  for (const Case c : {Case{-48.0f, -100.0f}, Case{0.0f, 0.0f}, Case{72.0f, 150.0f}}) {
    TearDown();
    SetUp();
    PlayRun(12, c.offset);
    const PressTiming& timing = PressTiming::Current();
    ASSERT_EQ(timing.Count(), 12u) << c.offset;
    for (std::size_t i = 0; i < timing.Count(); ++i) {
      // The test player lands within half a frame's move of its aim (8 units at 60 frames).
      EXPECT_NEAR(timing.At(i).offsetMs, c.expectMs, 18.0f) << c.offset << " press " << i;
    }
    EXPECT_EQ(static_cast<int>(timing.Count()), Counter::pefect + Counter::good + Counter::bad)
        << "one record per rated press";
  }
}

TEST_F(PressTimingTest, ANewRunStartsAnEmptyRecordAndAProcessResetClearsIt) {
  PlayRun(8, 20.0f);
  EXPECT_EQ(PressTiming::Current().Count(), 8u);
  PlayRun(3, 20.0f);
  EXPECT_EQ(PressTiming::Current().Count(), 3u) << "only the last run";
  Restart();
  EXPECT_EQ(PressTiming::Current().Count(), 0u);
}

TEST_F(PressTimingTest, RecordingPressesInPlayAllocatesNothing) {
  PressTiming& timing = PressTiming::Current();
  using testing_support::AllocationCounter;
  AllocationCounter::Start(true);
  for (int i = 0; i < 20000; ++i) timing.Record(static_cast<float>(i % 200 - 100), 480.0f, 3);
  AllocationCounter::Stop();
  EXPECT_EQ(AllocationCounter::Allocations(), 0);
}

TEST_F(PressTimingTest, TheMeterShowsATickPerPressLeftWhenEarlyAndTheTicksFade) {
  OpenGame();
  StartRun(testing_support::MakeLevel(60, 1.0f, 0.5f));
  auto* bot = world().CreateObject("bot")->AddComponent<BoardTestPlayer>();
  bot->pressOffset = -48.0f;  // 100 ms early
  HitErrorMeter* meter = board.root->GetComponentInChildren<HitErrorMeter>(true);
  ASSERT_NE(meter, nullptr);
  EXPECT_TRUE(meter->gameObject().activeInHierarchy());
  ASSERT_TRUE(RunUntil([&] { return PressTiming::Current().Count() >= 3; }));
  Frames(1);
  EXPECT_EQ(meter->VisibleTicks(), 3);
  for (host::SpriteRenderer* tick : meter->ticks) {
    if (!tick->gameObject().activeSelf()) continue;
    EXPECT_NEAR(tick->gameObject().localPosition.x, HitErrorMeter::TickX(-100.0f), 40.0f);
    EXPECT_LT(tick->gameObject().localPosition.x, 0.0f) << "early is left of the middle";
  }
  // The player stops: each tick is held for 1.5 s, then fades out over 1.5 s.
  bot->gameObject().SetActive(false);
  board.stream->PauseGame();
  Frames(110);
  EXPECT_EQ(meter->VisibleTicks(), 3);
  for (host::SpriteRenderer* tick : meter->ticks) {
    if (tick->gameObject().activeSelf()) {
      EXPECT_LT(tick->color.a, 1.0f);
    }
  }
  Frames(80);
  EXPECT_EQ(meter->VisibleTicks(), 0);
}

TEST_F(PressTimingTest, TheMeterCanBeSwitchedOff) {
  HitErrorMeter::SetEnabled(false);
  board.root->SetActive(false);
  GameBoard second = GameBoard::Build(nullptr);
  Frames(1);
  HitErrorMeter* meter = second.root->GetComponentInChildren<HitErrorMeter>(true);
  ASSERT_NE(meter, nullptr);
  EXPECT_FALSE(meter->gameObject().activeSelf());
  // The choice is kept in the settings store across a restart.
  Restart();
  EXPECT_FALSE(HitErrorMeter::Enabled());
  HitErrorMeter::SetEnabled(true);
  EXPECT_TRUE(HitErrorMeter::Enabled());
}

TEST_F(PressTimingTest, TheResultSummaryCountsTheRatingsAndDrawsTheSameRecord) {
  PlayRun(20, 55.0f, 10.0f);  // late, a little sloppy
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  TimingSummary* summary = result->timing;
  EXPECT_EQ(summary->countsLabel->text(), "Perfect " + std::to_string(Counter::pefect) +
                                              "   Good " + std::to_string(Counter::good) +
                                              "   Bad " + std::to_string(Counter::bad));
  const std::vector<int> bins =
      PressTiming::Current().Histogram(TimingSummary::kBins, TimingSummary::kRangeMs);
  int early = 0;
  int late = 0;
  for (int i = 0; i < TimingSummary::kBins; ++i) {
    host::UISprite* bar = summary->bars[static_cast<std::size_t>(i)];
    EXPECT_EQ(bar->gameObject().activeSelf(), bins[static_cast<std::size_t>(i)] > 0) << i;
    if (i < TimingSummary::kBins / 2) early += bins[static_cast<std::size_t>(i)];
    if (i > TimingSummary::kBins / 2) late += bins[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(early, 0);
  EXPECT_EQ(late, 20) << "every press came late";
  EXPECT_NE(summary->tendencyLabel->text().find("Late 20"), std::string::npos)
      << summary->tendencyLabel->text();
}

}  // namespace
