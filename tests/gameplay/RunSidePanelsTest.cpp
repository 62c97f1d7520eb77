// The panels beside the board: shown only in a window wider than 3:4, their figures following a
// real auto-played run, the streak broken by a bad press, and texts from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/RunSidePanels.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/physics/Screen.hpp"
#include "host/ui/Localization.hpp"
#include "player/GameConsts.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

constexpr const char* kTable =
    "KEY,English,Japanese\n"
    "runpanel_score,Score,スコア\n"
    "runpanel_combo,Combo,コンボ\n"
    "runpanel_perfect,Perfect,パーフェクト\n";

class RunSidePanelsTest : public testing_support::BoardTest {
 protected:
  RunSidePanels& panels() {
    auto* p = board.root->GetComponentInChildren<RunSidePanels>(true);
    EXPECT_NE(p, nullptr);
    return *p;
  }
};

TEST(RunSidePanelsFigures, AccuracyAndLoopFromTheCounts) {
  struct Case {
    int perfect, good, bad, accuracy;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0, -1},
                                         {5, 0, 0, 100},
                                         {0, 4, 0, 70},
                                         {0, 0, 3, 40},
                                         {1, 1, 1, 70},
                                         {2, 1, 0, 90}}) {
    EXPECT_EQ(RunSidePanels::AccuracyPercent(c.perfect, c.good, c.bad), c.accuracy)
        << c.perfect << "/" << c.good << "/" << c.bad;
  }
  struct Loop {
    int pressed, tiles, number;
    float progress;
  };
  for (const Loop& l : std::vector<Loop>{{0, 100, 1, 0.0f},
                                         {25, 100, 1, 0.25f},
                                         {100, 100, 2, 0.0f},
                                         {150, 100, 2, 0.5f},
                                         {7, 0, 1, 0.0f},  // no level: no division by zero
                                         {-3, 10, 1, 0.0f}}) {
    EXPECT_EQ(RunSidePanels::LoopNumber(l.pressed, l.tiles), l.number) << l.pressed;
    EXPECT_FLOAT_EQ(RunSidePanels::LoopProgress(l.pressed, l.tiles), l.progress) << l.pressed;
  }
}

TEST_F(RunSidePanelsTest, OnlyAWindowWiderThanThreeByFourShowsThem) {
  struct Size {
    int w, h;
    bool shown;
  };
  for (const Size& s : std::vector<Size>{{540, 960, false},
                                         {768, 1024, false},  // exactly 3:4
                                         {1280, 800, true},
                                         {1920, 1080, true},
                                         {1280, 400, true},
                                         {540, 960, false}}) {  // and back to portrait
    host::Screen::SetSize(s.w, s.h);
    Frames(1);
    EXPECT_EQ(panels().Shown(), s.shown) << s.w << "x" << s.h;
    EXPECT_EQ(board.root->GetComponentInChildren<RunSidePanels>(true)
                  ->gameObject()
                  .children()
                  .front()
                  ->activeSelf(),
              s.shown)
        << s.w << "x" << s.h;
  }
}

TEST_F(RunSidePanelsTest, TheFiguresFollowAnAutoPlayedRun) {
  ASSERT_EQ(host::Localization::Instance().LoadCSV(kTable), "");
  host::Screen::SetSize(1920, 1080);
  GameConsts::isPlayAuto = true;
  StartRun(testing_support::MakeLevel(30));
  board.stream->OnStartGame();
  Frames(1);
  EXPECT_EQ(panels().LineText("Score"), "Score: 0");
  EXPECT_EQ(panels().LineText("Title"), song->songName);
  EXPECT_EQ(panels().LaneKey(0), "D");
  EXPECT_EQ(panels().LaneKey(3), "K");
  ASSERT_TRUE(RunUntil([&] { return Counter::pefect + Counter::good >= 5; }));
  Frames(1);
  const int score = Counter::GetQuantity(Counter::KeyScore);
  ASSERT_GT(score, 0);
  EXPECT_EQ(panels().LineText("Score"), "Score: " + std::to_string(score));
  EXPECT_EQ(panels().LineText("Perfect"), "Perfect: " + std::to_string(Counter::pefect));
  // Auto-play rates some presses bad, so the streak is at most the good presses.
  EXPECT_GE(panels().Combo(), Counter::bad > 0 ? 0 : Counter::pefect + Counter::good);
  EXPECT_LE(panels().Combo(), Counter::pefect + Counter::good);
  EXPECT_EQ(panels().LineText("Combo"), "Combo: " + std::to_string(panels().Combo()));
  // A key missing from the table: the figure alone, never the raw key.
  EXPECT_EQ(panels().LineText("Good"), std::to_string(Counter::good));
}

TEST_F(RunSidePanelsTest, ABadPressBreaksTheStreakAndANewRunClearsIt) {
  host::Screen::SetSize(1920, 1080);
  Counter::Clear();
  Frames(1);
  // Rated presses between two frames, as the board counts them.
  struct Step {
    int perfect, good, bad, combo;
  };
  for (const Step& step : std::vector<Step>{
           {2, 1, 0, 3}, {0, 0, 1, 0}, {1, 1, 0, 2}, {1, 0, 0, 3}, {0, 0, 2, 0}, {0, 4, 0, 4}}) {
    Counter::pefect += step.perfect;
    Counter::good += step.good;
    Counter::bad += step.bad;
    Frames(1);
    EXPECT_EQ(panels().Combo(), step.combo)
        << "+" << step.perfect << "/" << step.good << "/" << step.bad;
  }
  Counter::Clear();
  Frames(1);
  EXPECT_EQ(panels().Combo(), 0) << "a new run starts without a streak";
  ++Counter::pefect;
  Frames(1);
  EXPECT_EQ(panels().Combo(), 1);
}

}  // namespace
