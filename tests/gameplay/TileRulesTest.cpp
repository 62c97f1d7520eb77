// Tile rules apart from the board: touch areas, long-tile bonus and score, ratings, the tally.
#include <gtest/gtest.h>

#include "gameplay/Counter.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/NoteMulti.hpp"
#include "gameplay/NoteSimple.hpp"
#include "tests/support/HostTest.hpp"

namespace {

TEST(TileRules, TouchAreasGrowWithSpeedUpToALimit) {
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
  const Case cases[] = {{960, 1}, {2400, 4}, {1200, 1}, {1680, 3}, {480, 1}, {300, 1}, {4800, 9}};
  for (const Case& c : cases) EXPECT_EQ(LongTileBonus(c.height), c.bonus) << c.height;
}

TEST(TileRules, LongTileScoreIsSinglePrecisionAndAtLeastOne) {
  EXPECT_EQ(LongTileScore(0.5f), 1);
  EXPECT_EQ(LongTileScore(1.5f), 5);
  EXPECT_EQ(LongTileScore(0.0f), 1);
}

TEST(TileRules, RedMarkerScale) {
  EXPECT_FLOAT_EQ(NoteDieScale(480), 99.0f);
  EXPECT_FLOAT_EQ(NoteDieScale(960), 198.0f);
}

class RatingTest : public testing_support::HostTest {};

TEST_F(RatingTest, RatingByTileCentreCappedByTheFinger) {
  auto* tile = world().CreateObject("simple_0")->AddComponent<NoteSimple>();
  tile->gameObject().localPosition = {0.0f, 1000.0f, 0.0f};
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
  Counter::Clear();
  EXPECT_EQ(Counter::Count(Counter::KeyScore, 3), 3);
  EXPECT_EQ(Counter::Count(Counter::KeyScore, 4), 7);
  EXPECT_EQ(Counter::Count(Counter::KeyHeart, 2), 2);
  EXPECT_EQ(Counter::GetHideScore(), 7);
  EXPECT_EQ(Counter::GetQuantity("absent"), 0);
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
  const Case cases[] = {
      {540, 960, 1.0f, 100.0f}, {768, 1024, 0.75f, 75.0f}, {1080, 2340, 1.21875f, 100.0f}};
  for (const Case& c : cases) {
    host::Screen::SetSize(c.w, c.h);
    EXPECT_NEAR(InGameUIController::GetScaleByScreen(), c.k, 1e-3f);
    auto* obj = world().CreateObject("adapted");
    obj->localPosition.y = 100.0f;
    obj->AddComponent<AutoPosYByScreenRatio>();
    EXPECT_NEAR(obj->localPosition.y, c.positionY, 1e-3f);
    auto* scaled = world().CreateObject("scaled");
    scaled->localScale = {2.0f, 2.0f, 2.0f};
    scaled->AddComponent<AutoScaleYByScreen>(false);
    EXPECT_NEAR(scaled->localScale.y, c.k, 1e-3f);
    EXPECT_FLOAT_EQ(scaled->localScale.x, 2.0f);
  }
}

}  // namespace
