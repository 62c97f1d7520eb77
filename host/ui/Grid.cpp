// Grid and table layout.
#include "host/ui/Grid.hpp"

#include <algorithm>
#include <vector>

#include "host/core/GameObject.hpp"
#include "host/ui/Widget.hpp"

namespace host {

// Places an object's children in rows and columns by writing their local x and y. Grid uses a
// fixed cell size, while Table first measures the widest child of each column and the tallest of
// each row, then positions them. Both skip children that are being destroyed and, with
// hideInactive, those switched off. Later rows get a smaller y, so they run downwards.
void Grid::Reposition() {
  std::vector<GameObject*>& cells = cells_;
  cells.clear();
  for (GameObject* child : gameObject().children()) {
    if (child->IsDestroying() || (hideInactive && !child->activeSelf())) continue;
    cells.push_back(child);
  }
  placed_ = static_cast<int>(cells.size());
  if (cells.empty()) return;
  const int n = placed_;
  // Capped at the child count so that centring covers the columns or rows really used: two
  // children with maxPerLine 5 centre as two. Without a limit everything goes on one line.
  const int perLine = maxPerLine > 0 ? std::min(maxPerLine, n) : n;
  // Rounds up: 7 children at 3 per line give 9 / 3 = 3 lines.
  const int lines = (n + perLine - 1) / perLine;
  const bool horizontal = arrangement == Arrangement::Horizontal;
  const int cols = horizontal ? perLine : lines;
  const int rows = horizontal ? lines : perLine;
  float x0 = 0.0f;
  float y0 = 0.0f;
  if (centered) {
    // Measured between cell positions, not outer edges: 3 columns of width 100 sit at -100, 0 and
    // 100.
    x0 = -(static_cast<float>(cols) - 1.0f) * cellWidth * 0.5f;
    y0 = (static_cast<float>(rows) - 1.0f) * cellHeight * 0.5f;
  }
  for (int i = 0; i < n; ++i) {
    const int line = i / perLine;
    const int along = i % perLine;
    const int col = horizontal ? along : line;
    const int row = horizontal ? line : along;
    Vec3& p = cells[static_cast<std::size_t>(i)]->localPosition;
    p.x = x0 + static_cast<float>(col) * cellWidth;
    p.y = y0 - static_cast<float>(row) * cellHeight;
  }
}

void Table::Reposition() {
  std::vector<GameObject*> cells;
  for (GameObject* child : gameObject().children()) {
    if (child->IsDestroying() || (hideInactive && !child->activeSelf())) continue;
    cells.push_back(child);
  }
  // At least one column, because the value is a divisor below. With no children, rows is 0 and
  // content_ becomes zero.
  const int cols = std::max(1, columns);
  const int n = static_cast<int>(cells.size());
  const int rows = (n + cols - 1) / cols;
  std::vector<float> widths(static_cast<std::size_t>(cols), 0.0f);
  std::vector<float> heights(static_cast<std::size_t>(rows), 0.0f);
  for (int i = 0; i < n; ++i) {
    const Widget* w = cells[static_cast<std::size_t>(i)]->GetComponent<Widget>();
    const Vec2 s = w != nullptr ? w->size : Vec2{};
    auto& cw = widths[static_cast<std::size_t>(i % cols)];
    auto& rh = heights[static_cast<std::size_t>(i / cols)];
    // Padding counts on both sides: children 80 and 120 wide with padding.x 10 make a column 140
    // wide. A child without a Widget contributes only the padding.
    cw = std::max(cw, s.x + 2.0f * padding.x);
    rh = std::max(rh, s.y + 2.0f * padding.y);
  }
  float totalW = 0.0f;
  for (float w : widths) totalW += w;
  float totalH = 0.0f;
  for (float h : heights) totalH += h;
  content_ = {totalW, totalH};
  const float left = centered ? -totalW * 0.5f : 0.0f;
  const float top = centered ? totalH * 0.5f : 0.0f;
  float y = top;
  for (int r = 0; r < rows; ++r) {
    float x = left;
    for (int c = 0; c < cols; ++c) {
      const int i = r * cols + c;
      if (i >= n) break;
      GameObject* cell = cells[static_cast<std::size_t>(i)];
      const Widget* w = cell->GetComponent<Widget>();
      const Vec2 pivot = w != nullptr ? w->pivot : Vec2{0.5f, 0.5f};
      const Vec2 s = w != nullptr ? w->size : Vec2{};
      // Each child sits centred in its cell.
      const float cx = x + widths[static_cast<std::size_t>(c)] * 0.5f;
      const float cy = y - heights[static_cast<std::size_t>(r)] * 0.5f;
      // Moves from the cell's centre to the child's pivot: pivot.x 0 and width 100 put the
      // position 50 left of the centre.
      cell->localPosition.x = cx + (pivot.x - 0.5f) * s.x;
      cell->localPosition.y = cy + (pivot.y - 0.5f) * s.y;
      x += widths[static_cast<std::size_t>(c)];
    }
    y -= heights[static_cast<std::size_t>(r)];
  }
}

}  // namespace host
