// Tile rules apart from the board: touch areas, long-tile bonus and score, ratings, the tally.
#include <gtest/gtest.h>

#include "gameplay/Counter.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/NoteMulti.hpp"
#include "gameplay/NoteSimple.hpp"
#include "gameplay/TileRules.hpp"
#include "tests/support/HostTest.hpp"

namespace {

TEST(TileRules, TouchAreasGrowWithSpeedUpToALimit) {
  // Both areas grow by 240 per unit of speed: a short tile gives 680 + 240 * (speed - 1), so 1.5
  // gives 800, and a long one starts from 800, so 0.8 gives 752. Above the limit the speed counts
  // as 2, which is why 3.0 gives 920 and 1040. At speed 0 the long formula would give 560, but the
  // expected area stops at 700.
  struct Case {
    float speed;
    float shortArea;
    float longArea;
  };
  const Case cases[] = {
      {0.8f, 680.0f, 752.0f},  // short tiles clamp the factor to 1; long ones do not
      {1.0f, 680.0f, 800.0f},  {1.5f, 800.0f, 920.0f},
      {3.0f, 920.0f, 1040.0f}, {0.0f, 680.0f, 700.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ShortTileColliderHeight(c.speed), c.shortArea) << c.speed;
    EXPECT_FLOAT_EQ(LongTileColliderHeight(c.speed), c.longArea) << c.speed;
  }
}

TEST(TileRules, LongTileBonusRoundsHalvesToEven) {
  struct Case {
    int height;
    int bonus;
  };
  // The height is divided by 480 and rounded before 1 is taken off, and the result is at least 1.
  // 1200 is 2.5 lengths, rounds to 2 and gives 1; 1680 is 3.5, rounds to 4 and gives 3.
  // Subtracting first would turn 1200 into 1.5 and so into 2. 480 and 300 both come to 0 and are
  // raised to 1.
  const Case cases[] = {{960, 1}, {2400, 4}, {1200, 1}, {1680, 3}, {480, 1}, {300, 1}, {4800, 9}};
  for (const Case& c : cases) EXPECT_EQ(LongTileBonus(c.height), c.bonus) << c.height;
}

TEST(TileRules, LongTileScoreIsSinglePrecisionAndAtLeastOne) {
  EXPECT_EQ(LongTileScore(0.5f), 1);
  EXPECT_EQ(LongTileScore(1.5f), 5);
  EXPECT_EQ(LongTileScore(0.0f), 1);
}

TEST(TileRules, RedMarkerScale) {
  // The scale is proportional to the height, 99 for every 480, so doubling the height doubles it.
  EXPECT_FLOAT_EQ(NoteDieScale(480), 99.0f);
  EXPECT_FLOAT_EQ(NoteDieScale(960), 198.0f);
}

TEST(TileRules, RatingFromTheLineTheFingerAndTheTileCentre) {
  const TileRules::RatingWindows windows{};  // 320, 60, 200
  struct Case {
    float line, finger, centre;
    int rating;
  };
  // Distances from the line count the same in both directions, and a distance equal to a window
  // already falls to the lower rating: 59 rates 3, 60 rates 2, 199 rates 2 and 200 rates 1. The
  // finger is checked against its own window, so 320 away gives 1 even with the tile centre
  // exactly on the line.
  const Case cases[] = {
      {1000.0f, 1000.0f, 1000.0f, 3}, {1000.0f, 1000.0f, 1059.0f, 3},
      {1000.0f, 1000.0f, 940.0f, 2},  {1000.0f, 1000.0f, 1199.0f, 2},
      {1000.0f, 1000.0f, 800.0f, 1},  {1000.0f, 1320.0f, 1000.0f, 1},  // finger at the cap
      {1000.0f, 1319.0f, 1000.0f, 3}, {1000.0f, 680.0f, 1000.0f, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TileRules::Rating(c.line, c.finger, c.centre, windows), c.rating)
        << c.finger - c.line << " " << c.centre - c.line;
  }
  // Narrower windows from the configuration are used as given.
  EXPECT_EQ(TileRules::Rating(0.0f, 0.0f, 30.0f, {320.0f, 20.0f, 100.0f}), 2);
}

TEST(TileRules, PointsByRatingAndTheLongTileBonus) {
  const TileRules::RatingPoints points{5, 3, 1};
  struct Case {
    int rating, bonus, points;
  };
  // Ratings 3, 2 and 1 take their fixed points and ignore the bonus, hence the conspicuous 99. Any
  // other rating here, 0 or the out-of-range 7, is paid the bonus itself.
  const Case cases[] = {{3, 99, 5}, {2, 99, 3}, {1, 99, 1}, {0, 4, 4}, {0, 0, 0}, {7, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(TileRules::Points(c.rating, c.bonus, points), c.points) << c.rating;
  }
}

TEST(TileRules, MissAndRecycleHeights) {
  // A short tile at 3000 is missed once the bottom edge passes 3480; a long one at 3700;
  // a board that plays itself presses either when the edge passes 2700.
  struct Case {
    float accept;
    bool selfPlaying;
    float bottom;
    bool passed;
  };
  // The limit is the tile's position plus its accept height, and the edge must go strictly beyond
  // it: 3480 is not yet a pass, 3480.5 is. With self-playing on, the accept height plays no part
  // and the limit is 300 below the tile.
  const Case cases[] = {
      {480.0f, false, 3480.0f, false}, {480.0f, false, 3480.5f, true},
      {700.0f, false, 3600.0f, false}, {700.0f, false, 3701.0f, true},
      {480.0f, true, 2700.0f, false},  {700.0f, true, 2700.5f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TileRules::IsPassed(c.bottom, 3000.0f, c.accept, c.selfPlaying), c.passed)
        << c.accept << " " << c.selfPlaying << " " << c.bottom;
  }
  // These return the limit that IsPassed compares against, so the two functions must change
  // together.
  EXPECT_FLOAT_EQ(TileRules::TopHeightForPass(3000.0f, 480.0f, false), 3480.0f);
  EXPECT_FLOAT_EQ(TileRules::TopHeightForPass(3000.0f, 700.0f, true), 2700.0f);
  // A pressed tile of 480 at 3000 goes back once the edge passes 3880.
  EXPECT_FALSE(TileRules::IsLeftBehind(3880.0f, 3000.0f, 480));
  EXPECT_TRUE(TileRules::IsLeftBehind(3881.0f, 3000.0f, 480));
  // The reset limit is position + height + 400: 3000 + 960 + 400 = 4360, and 3880 for the 480 tile
  // above.
  EXPECT_FLOAT_EQ(TileRules::TopHeightForReset(3000.0f, 960), 4360.0f);
}

TEST(TileRules, WrongPressByRow) {
  // Start tile at 0; rows bottom first: column 1 at 600 (to press), column 3 at 1100 (pressed),
  // column 0 at 1600 (long, 900 high, to press).
  const TileRules::Row rows[] = {
      {272.0f, 600.0f, 480, true}, {816.0f, 1100.0f, 480, false}, {0.0f, 1600.0f, 900, true}};
  // Cases that leave out the last member get a start tile at 0, whose row then ends at 480, below
  // the first tile row.
  struct Case {
    float x, y;
    bool wrong;
    const char* what;
    float startY = 0.0f;  // the start tile's bottom
  };
  // Columns are 272 wide, so x 700 lies in column 2, which is empty in all three rows. A row spans
  // its bottom to bottom + height: the first covers 600 to 1080, the long one 1600 to 2500. With
  // the start tile at 200 its row ends at 680, so 680 is still excused and 681 is wrong.
  const Case cases[] = {
      {700.0f, 700.0f, true, "empty column of a row still to press"},
      {300.0f, 700.0f, false, "on the tile itself"},
      {700.0f, 1200.0f, false, "row of a pressed tile"},
      {700.0f, 2400.0f, true, "inside a long tile's row"},
      {700.0f, 3000.0f, false, "above every row"},
      {700.0f, 480.0f, false, "the start row"},
      {700.0f, 1080.0f, true, "the row's top edge still counts"},
      {700.0f, 1090.0f, false, "between two rows"},
      {272.0f, 700.0f, false, "the tile's left edge is on the tile"},
      {544.0f, 700.0f, false, "the tile's right edge is on the tile"},
      // The start row reaches 480 above the start tile, over the first row here.
      {700.0f, 650.0f, false, "a row's part inside the start row", 200.0f},
      {700.0f, 680.0f, false, "the start row's top edge", 200.0f},
      {700.0f, 681.0f, true, "just above the start row", 200.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TileRules::IsWrongPress(c.x, c.y, c.startY, rows, 3), c.wrong) << c.what;
  }
  // Only the six lowest rows count.
  TileRules::Row many[8];
  // Every tile is in column 0, so x 700 misses them all. The presses land 10 above the bottom of
  // row 5 (3110), the sixth and last one counted, and of row 6 (3610), which is ignored although
  // it is still to press.
  for (int i = 0; i < 8; ++i) many[i] = {0.0f, 600.0f + 500.0f * static_cast<float>(i), 480, true};
  EXPECT_TRUE(TileRules::IsWrongPress(700.0f, 600.0f + 500.0f * 5 + 10.0f, 0.0f, many, 8));
  EXPECT_FALSE(TileRules::IsWrongPress(700.0f, 600.0f + 500.0f * 6 + 10.0f, 0.0f, many, 8));
}

TEST(TileRules, LongTileLengthAndFill) {
  struct Case {
    float duration, perSecond;
    int height;
  };
  const Case cases[] = {{2.0f, 480.0f, 960}, {1.0f, 1153.0f, 1153}, {0.33f, 1000.0f, 330}};
  for (const Case& c : cases) {
    EXPECT_EQ(TileRules::LongTileHeight(c.duration, c.perSecond), c.height) << c.duration;
  }
  // The fill starts 190 above the finger, and at least 380 up the tile.
  EXPECT_FLOAT_EQ(TileRules::FillStart(1500.0f, 1000.0f), 690.0f);
  // The finger is at the tile's bottom, so 0 + 190 is raised to the minimum of 380; above, 500 +
  // 190 = 690 is used as it is.
  EXPECT_FLOAT_EQ(TileRules::FillStart(1000.0f, 1000.0f), 380.0f);
}

class RatingTest : public testing_support::HostTest {};

TEST_F(RatingTest, RatingByTileCentreCappedByTheFinger) {
  auto* tile = world().CreateObject("simple_0")->AddComponent<NoteSimple>();
  tile->gameObject().localPosition = {0.0f, 1000.0f, 0.0f};
  // The centre is an offset from the tile's own y, so the tile at 1000 has its centre at 1240, the
  // value the cases are built around.
  tile->centerNotePos = 240.0f;
  const float centre = 1240.0f;
  struct Case {
    float lineY;
    float fingerY;
    int rating;
  };
  const Case cases[] = {
      {centre, centre, 3},
      {centre + 59.0f, centre, 3},
      {centre + 60.0f, centre, 2},
      {centre - 199.0f, centre, 2},
      {centre + 200.0f, centre, 1},
      {centre, centre + 330.0f, 1},  // the finger too far from the line caps it at 1
      {centre, centre - 319.0f, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tile->GetModePerfect({0, c.lineY, 0}, {0, c.fingerY, 0}), c.rating)
        << c.lineY - centre << " " << c.fingerY - centre;
  }
}

TEST(CounterTest, TalliesScoreTwice) {
  // The tally is static and this test has no fixture to reset it, so counts left by an earlier
  // test would otherwise add to these.
  Counter::Clear();
  EXPECT_EQ(Counter::Count(Counter::KeyScore, 3), 3);
  EXPECT_EQ(Counter::Count(Counter::KeyScore, 4), 7);
  EXPECT_EQ(Counter::Count(Counter::KeyHeart, 2), 2);
  // The hidden score follows the score key alone: the 2 hearts counted just before leave it at 7.
  EXPECT_EQ(Counter::GetHideScore(), 7);
  EXPECT_EQ(Counter::GetQuantity("absent"), 0);
  // Removing the score key also resets the hidden score, while other keys keep their counts.
  Counter::Remove(Counter::KeyScore);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyScore), 0);
  EXPECT_EQ(Counter::GetHideScore(), 0);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyHeart), 2);
  Counter::pefect = 5;
  Counter::Clear();
  EXPECT_EQ(Counter::pefect, 0);
  EXPECT_EQ(Counter::GetQuantity(Counter::KeyHeart), 0);
}

}  // namespace

#include "gameplay/AutoPosYByScreenRatio.hpp"
#include "gameplay/InGameUIController.hpp"
#include "host/physics/Screen.hpp"

namespace {

class ScreenAdaptationTest : public testing_support::HostTest {
 protected:
  void TearDown() override {
    // The screen size is process-wide, so it is put back before the base teardown to keep a case's
    // size from reaching later tests.
    host::Screen::Reset();
    HostTest::TearDown();
  }
};

TEST_F(ScreenAdaptationTest, ScaleFactorsByScreenShape) {
  struct Case {
    int w, h;
    float k;
    float positionY;  // of an object at y 100 with AutoPosYByScreenRatio
  };
  // The factor is the screen's height/width divided by that of 540x960: 768x1024 gives 1.3333 /
  // 1.7778 = 0.75 and 1080x2340 gives 2.1667 / 1.7778 = 1.21875. The position follows it only
  // downwards, so y 100 becomes 75 on the wide screen but stays 100 on the tall one.
  const Case cases[] = {
      {540, 960, 1.0f, 100.0f}, {768, 1024, 0.75f, 75.0f}, {1080, 2340, 1.21875f, 100.0f}};
  for (const Case& c : cases) {
    host::Screen::SetSize(c.w, c.h);
    EXPECT_NEAR(InGameUIController::GetScaleByScreen(), c.k, 1e-3f);
    auto* obj = world().CreateObject("adapted");
    // The position has to be set before the component is added, because the adapted value is read
    // back without running a frame.
    obj->localPosition.y = 100.0f;
    obj->AddComponent<AutoPosYByScreenRatio>();
    EXPECT_NEAR(obj->localPosition.y, c.positionY, 1e-3f);
    auto* scaled = world().CreateObject("scaled");
    // Starting from 2 shows that y is set to the factor and not multiplied by it: at 0.75 the
    // result is 0.75, not 1.5. The x scale must stay at 2.
    scaled->localScale = {2.0f, 2.0f, 2.0f};
    scaled->AddComponent<AutoScaleYByScreen>(false);
    EXPECT_NEAR(scaled->localScale.y, c.k, 1e-3f);
    EXPECT_FLOAT_EQ(scaled->localScale.x, 2.0f);
  }
}

}  // namespace
