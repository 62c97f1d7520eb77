// Presses rated at the moment their key went down, whatever the frame rate, and moved by the
// player's audio/visual offset.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "gameplay/TileRules.hpp"
#include "host/input/Input.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using testing_support::BoardTest;

struct Outcome {
  int perfect = 0;
  int good = 0;
  int bad = 0;
  int presses = 0;
  float unitsPerSecond = 0.0f;
};

class InputTimeTest : public BoardTest {
 protected:
  InGameUIController& ui() { return *board.board; }

  // Plays `count` tiles of the first segment at `fps`, each lane key going down `early`
  // seconds before the tile's rated moment (negative: after it), as the player's offset
  // `offset` has it. `stamped` false: the key comes without its time (the frame's start).
  // `first`: when the first tile is due, which sets where presses fall between frames.
  Outcome Play(double fps, double early, float offset, bool stamped, int count = 6,
               float first = 1.0f) {
    clock().SetVirtualStep(1.0 / fps);
    song->beginDistanceBySecond = 3000.0f;
    StartRun(testing_support::MakeLevel(30, first, 1.0f));
    ui().pressOffset = offset;
    host::Input::InjectKey(host::Key::Space, true);
    host::Input::InjectKey(host::Key::Space, false);
    Outcome out;
    const NoteSimple* pending = nullptr;
    int releaseLane = -1;
    for (int frame = 0; frame < 20000 && out.presses < count && gameOvers == 0; ++frame) {
      Frames(1);
      if (releaseLane >= 0) {
        host::Input::InjectKey(KeyboardLanes::kDefaultKeys[static_cast<std::size_t>(releaseLane)],
                               false);
        releaseLane = -1;
      }
      if (board.stream->currentState != GameState::Playing) continue;
      NoteSimple* tile = ui().GetLastNoteCanTouch();
      if (tile == nullptr || tile == pending) continue;
      // The board stands where this frame's start put it; the tile meets the rated line
      // (the perfect line less the offset's move) at `meets`.
      const float v = TessaroGameplayData::Instance().cameraSpeed / InGameUIController::scale;
      const double boardAt = clock().unscaledTime();
      const double above = tile->Y() + tile->centerNotePos - ui().GetPerfectLocation().y;
      const double meets = boardAt + above / v + offset;
      const double at = meets - early;
      // The press falls in the time up to the next frame (a microsecond either way for the
      // rounding of the board's position).
      if (at <= boardAt - 1e-6 || at > boardAt + clock().virtualStep() + 1e-6) continue;
      out.unitsPerSecond = v;
      const int lane = tile->indexColumn;
      host::Input::InjectKey(KeyboardLanes::kDefaultKeys[static_cast<std::size_t>(lane)], true,
                             stamped ? at : -1.0);
      releaseLane = lane;
      pending = tile;
      ++out.presses;
    }
    Frames(2);
    out.perfect = Counter::pefect;
    out.good = Counter::good;
    out.bad = Counter::bad;
    return out;
  }
};

TEST_F(InputTimeTest, APressRatesTheSameAtThirtySixtyAndAHundredFortyFourFramesASecond) {
  // The board runs 3000 units a second or more, so the perfect window (60 units each way) is
  // 20 ms or less and a 30 fps frame (33 ms) is wider than it.
  struct Case {
    double early;
    int PressRating;
  };
  const Case cases[] = {{0.005, 3}, {-0.005, 3}, {0.030, 2}};
  for (const Case& c : cases) {
    for (const double fps : {30.0, 60.0, 144.0}) {
      for (const float first : {1.0f, 1.02f}) {
        SetUp();
        const Outcome out = Play(fps, c.early, 0.0f, true, 6, first);
        ASSERT_EQ(out.presses, 6) << fps << " fps, game overs " << gameOvers << ", perfect "
                                  << out.perfect << ", good " << out.good;
        EXPECT_EQ(gameOvers, 0);
        EXPECT_GE(out.unitsPerSecond, 3000.0f);
        const int rated = c.PressRating == 3 ? out.perfect : out.good;
        EXPECT_EQ(rated, 6) << c.early * 1000 << " ms early at " << fps << " fps, first tile "
                            << first;
        EXPECT_EQ(out.perfect + out.good + out.bad, 6);
        TearDown();
      }
    }
  }
  // Rated at the frame's start instead, the same 5 ms early press at 30 fps is judged up to a
  // frame earlier than it came, and falls out of the perfect window.
  SetUp();
  const Outcome unstamped = Play(30.0, 0.005, 0.0f, false, 6, 1.02f);
  ASSERT_EQ(unstamped.presses, 6);
  EXPECT_LT(unstamped.perfect, 6);
  TearDown();
  SetUp();  // the fixture tears down once more
}

TEST_F(InputTimeTest, TheOffsetMovesTheRatingPointByExactlyItsLength) {
  // The perfect window's edge sits `window` seconds before the rated moment; with an offset the
  // rated moment is that much later, so a millisecond inside the edge is perfect and one
  // outside is good, for either sign of offset.
  for (const float offset : {0.0f, 0.040f, -0.030f}) {
    for (const double margin : {-0.001, 0.001}) {
      SetUp();
      // The window in seconds at the board's first-segment pace, measured by a short run.
      const Outcome probe = Play(60.0, 0.0, offset, true, 1);
      const double window = GameplayConfig().DISTANCE_PERFECT / probe.unitsPerSecond;
      TearDown();
      SetUp();
      const Outcome out = Play(60.0, window + margin, offset, true, 4);
      ASSERT_EQ(out.presses, 4);
      EXPECT_EQ(margin < 0 ? out.perfect : out.good, 4)
          << "offset " << offset * 1000 << " ms, " << margin * 1000 << " ms past the edge";
      // The drawn line sits where the offset puts the rated line.
      const float v = probe.unitsPerSecond;
      EXPECT_NEAR(ui().GetDrawnPerfectLocation().y - ui().GetPerfectLocation().y, -offset * v,
                  1e-2f);
      TearDown();
    }
  }
  SetUp();
}

TEST(PressLineShiftTest, TheRatedLineMovesByLeadLessOffsetAtTheBoardsPace) {
  struct Case {
    float lead, offset, pace, shift;
  };
  const Case cases[] = {{0.0f, 0.0f, 3000.0f, 0.0f},
                        {0.010f, 0.0f, 3000.0f, 30.0f},
                        {0.0f, 0.040f, 2500.0f, -100.0f},
                        {0.004f, -0.020f, 1000.0f, 24.0f},
                        {0.016f, 0.016f, 4800.0f, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(TileRules::PressLineShift(c.lead, c.offset, c.pace), c.shift, 1e-3f)
        << c.lead << " " << c.offset;
  }
}

}  // namespace
