// Layout: the root follows the window's aspect ratio, anchors follow the root, grids and tables
// lay their children out again.
#include <gtest/gtest.h>

#include "host/ui/Grid.hpp"
#include "host/ui/UISprite.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::Vec2;
using host::ui::Create;
using ui_testing::UiTest;

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, RootKeepsTheReferenceAreaAndGrowsAlongTheLongerSide) {
  struct Case {
    int w, h;
    Vec2 size;
  };
  const Case cases[] = {
      {540, 960, {540, 960}},       {1080, 1920, {540, 960}},  // same shape, denser
      {1080, 1600, {648, 960}},                                // wider than 9:16
      {540, 1200, {540, 1200}},                                // taller phone
      {1280, 720, {1706.67f, 960}},
  };
  auto* topBar = Create<host::UISprite>(rootObject, "topBar");
  topBar->size = {0, 100};
  topBar->AnchorStretch({0, 1}, {1, 1}, {0, -100}, {0, 0});
  auto* corner = Create<host::UISprite>(rootObject, "corner");
  corner->size = {50, 50};
  corner->AnchorPoint({1, 0}, {-25, 25});
  for (const Case& c : cases) {
    host::Screen::SetSize(c.w, c.h);
    host::UISystem::Instance().Layout();
    EXPECT_NEAR(root->size.x, c.size.x, 0.05f) << c.w << "x" << c.h;
    EXPECT_NEAR(root->size.y, c.size.y, 0.05f) << c.w << "x" << c.h;
    EXPECT_NEAR(root->camera()->orthographicSize, c.size.y / 2, 0.05f);
    // The top bar spans the full width at the top edge...
    const host::WorldRect bar = topBar->worldRect();
    EXPECT_NEAR(bar.width(), c.size.x, 0.05f);
    EXPECT_NEAR(bar.yMax, c.size.y / 2, 0.05f);
    EXPECT_NEAR(bar.height(), 100.0f, 0.05f);
    // ... which is the top edge of the window in pixels.
    EXPECT_NEAR(root->camera()->WorldToScreenPoint({0, bar.yMax, 0}).y, 0.0f, 0.05f);
    // The corner widget hugs the bottom-right corner.
    const host::WorldRect r = corner->worldRect();
    EXPECT_NEAR(r.xMax, c.size.x / 2, 0.05f);
    EXPECT_NEAR(r.yMin, -c.size.y / 2, 0.05f);
  }
}

TEST_F(LayoutTest, GridCentresItsActiveChildren) {
  auto* rowObject = world().CreateObject("row", rootObject);
  auto* grid = rowObject->AddComponent<host::Grid>();
  grid->cellWidth = 200;
  auto* yes = world().CreateObject("yes", rowObject);
  auto* no = world().CreateObject("no", rowObject);

  grid->Reposition();
  EXPECT_FLOAT_EQ(yes->localPosition.x, -100.0f);
  EXPECT_FLOAT_EQ(no->localPosition.x, 100.0f);

  no->SetActive(false);  // one button sits in the middle
  grid->Reposition();
  EXPECT_EQ(grid->placedCount(), 1);
  EXPECT_FLOAT_EQ(yes->localPosition.x, 0.0f);

  // Three per line, filled row by row, top row first.
  no->SetActive(true);
  grid->maxPerLine = 2;
  grid->cellHeight = 50;
  world().CreateObject("third", rowObject);
  grid->Reposition();
  EXPECT_FLOAT_EQ(yes->localPosition.y, 25.0f);
  EXPECT_FLOAT_EQ(rowObject->children()[2]->localPosition.x, -100.0f);
  EXPECT_FLOAT_EQ(rowObject->children()[2]->localPosition.y, -25.0f);
}

TEST_F(LayoutTest, TableSizesColumnsAndRowsByTheirChildren) {
  auto* tableObject = world().CreateObject("table", rootObject);
  auto* table = tableObject->AddComponent<host::Table>();
  table->columns = 2;
  table->padding = {0, 0};
  table->centered = false;
  const Vec2 sizes[] = {{100, 20}, {50, 40}, {30, 10}};
  std::vector<host::UISprite*> cells;
  for (const Vec2 s : sizes) {
    auto* w = Create<host::UISprite>(tableObject, "cell");
    w->size = s;
    cells.push_back(w);
  }
  table->Reposition();
  EXPECT_FLOAT_EQ(table->contentSize().x, 150.0f);  // widest of each column
  EXPECT_FLOAT_EQ(table->contentSize().y, 50.0f);   // tallest of each row
  EXPECT_FLOAT_EQ(cells[0]->gameObject().localPosition.x, 50.0f);
  EXPECT_FLOAT_EQ(cells[1]->gameObject().localPosition.x, 125.0f);
  EXPECT_FLOAT_EQ(cells[1]->gameObject().localPosition.y, -20.0f);
  EXPECT_FLOAT_EQ(cells[2]->gameObject().localPosition.y, -45.0f);
}

}  // namespace
