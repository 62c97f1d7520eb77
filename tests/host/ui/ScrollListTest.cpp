// The recycling list: index mapping, pool reuse while scrolling, limits, and drags that scroll
// instead of clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "host/ui/Button.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISprite.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::ScrollView;
using host::WrapContent;
using host::ui::Create;
using ui_testing::UiTest;

TEST(WrapContentMapping, RowsMapToIndicesAndPoolPlaces) {
  struct Case {
    int row;
    bool vertical;
    int index;
    int slot;  // pool of 5
  };
  const Case cases[] = {
      {0, true, 0, 0},  {1, true, -1, 1}, {7, true, -7, 2},   {-1, true, 1, 4},
      {0, false, 0, 0}, {6, false, 6, 1}, {-6, false, -6, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapContent::RealIndexForRow(c.row, c.vertical), c.index) << c.row;
    EXPECT_EQ(WrapContent::RowForRealIndex(c.index, c.vertical), c.row) << c.row;
    EXPECT_EQ(WrapContent::SlotForRow(c.row, 5), c.slot) << c.row;
  }
  // First row for an offset: one spare above, kept within rows 0..19 for a pool of 5.
  EXPECT_EQ(WrapContent::FirstRow(0.0f, 100.0f, 5, true, 0, 19), 0);
  EXPECT_EQ(WrapContent::FirstRow(250.0f, 100.0f, 5, true, 0, 19), 1);
  EXPECT_EQ(WrapContent::FirstRow(5000.0f, 100.0f, 5, true, 0, 19), 15);
  EXPECT_EQ(WrapContent::FirstRow(-300.0f, 100.0f, 5, false, 0, 0), -4);
}

class ScrollListTest : public UiTest {
 protected:
  // A 300-unit view over rows of 100, a pool of 5 rows, 20 songs (indices 0 .. -19).
  void Build(int songs) {
    view = Create<ScrollView>(rootObject, "view");
    view->size = {400, 300};
    auto* contentObject = world().CreateObject("content", &view->gameObject());
    contentObject->layer = host::kUILayer;
    view->content = contentObject;
    wrap = contentObject->AddComponent<WrapContent>();
    wrap->itemSize = 100;
    wrap->minIndex = 1 - songs;
    wrap->maxIndex = 0;
    for (int i = 0; i < 5; ++i) {
      auto* row = Create<host::UISprite>(contentObject, "row" + std::to_string(i));
      row->size = {400, 100};
      auto* b = row->gameObject().AddComponent<host::Button>();
      b->onClick.Add([this, i] { clickedSlot = i; });
    }
    wrap->onInitializeItem.Add([this](host::GameObject* item, int slot, int index) {
      shown[item] = index;
      calls.push_back({slot, index});
    });
    Frames(1);
  }
  std::vector<int> ShownIndices() {
    std::vector<int> out;
    for (host::GameObject* row : view->content->children()) {
      if (row->activeSelf()) out.push_back(shown[row]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  ScrollView* view = nullptr;
  WrapContent* wrap = nullptr;
  std::map<host::GameObject*, int> shown;
  std::vector<std::pair<int, int>> calls;
  int clickedSlot = -1;
};

TEST_F(ScrollListTest, ThePoolShowsTheRowsAroundTheOffset) {
  Build(20);
  EXPECT_EQ(ShownIndices(), (std::vector<int>{-4, -3, -2, -1, 0}));
  EXPECT_FLOAT_EQ(view->maxOffset(), 20 * 100.0f - 300.0f);

  calls.clear();
  view->SetScrollOffset(450.0f);  // rows 4.5 .. 7.5 visible; rows 3..7 held
  Frames(1);
  EXPECT_EQ(ShownIndices(), (std::vector<int>{-7, -6, -5, -4, -3}));
  // Only rows that changed were handed out again, each to the place row % 5.
  for (const auto& [slot, index] : calls) EXPECT_EQ(slot, WrapContent::SlotForRow(-index, 5));
  EXPECT_EQ(calls.size(), 3u);

  view->SetScrollOffset(1e6f);  // clamped to the end
  Frames(1);
  EXPECT_EQ(ShownIndices(), (std::vector<int>{-19, -18, -17, -16, -15}));
  // Row 19 sits at the bottom of the content.
  for (host::GameObject* row : view->content->children()) {
    if (shown[row] == -19) {
      EXPECT_FLOAT_EQ(row->localPosition.y, -1950.0f);
    }
  }
}

TEST_F(ScrollListTest, RowsPastTheLastSongAreHidden) {
  Build(3);
  EXPECT_EQ(ShownIndices(), (std::vector<int>{-2, -1, 0}));
  EXPECT_FLOAT_EQ(view->maxOffset(), 0.0f);
}

TEST_F(ScrollListTest, DraggingScrollsAndDoesNotClickTheRowUnderTheFinger) {
  Build(20);
  Drag({0, -100}, {0, 100});  // finger moves up 200 units: the list moves on by about 200
  EXPECT_EQ(clickedSlot, -1);
  EXPECT_GT(view->scrollOffset(), 150.0f);
  const float afterDrag = view->scrollOffset();
  Frames(240);  // momentum carries it a little further, then stops
  EXPECT_GE(view->scrollOffset(), afterDrag);
  const float settled = view->scrollOffset();
  Frames(5);
  EXPECT_FLOAT_EQ(view->scrollOffset(), settled);

  // A plain tap still clicks the row under it.
  view->SetScrollOffset(0.0f);
  Frames(1);
  Tap({0, 100});  // the top row (row 0, pool place 0)
  EXPECT_EQ(clickedSlot, 0);
}

TEST_F(ScrollListTest, PullingPastTheTopSpringsBack) {
  Build(20);
  Drag({0, 100}, {0, -100});  // pull down at the top
  EXPECT_LT(view->scrollOffset(), 0.0f);
  Frames(60);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0.0f);
}

}  // namespace
