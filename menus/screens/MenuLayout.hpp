// Where the menu screens put their content: a column between the main menu's two bars and above
// the banner, centred in any window (tall ones get longer lists); a screen may add a second
// column beside it, shown while the window is wide enough for both.
#pragma once

namespace host {
class GameObject;
class Widget;
}  // namespace host

class MenuLayout {
 public:
  static constexpr float kTopBar = 124.0f;
  static constexpr float kBottomBar = 100.0f;
  static constexpr float kPageWidth = 530.0f;
  static constexpr float kMargin = 6.0f;
  static constexpr float kSideWidth = 420.0f;
  static constexpr float kGap = 24.0f;

  // Whether a screen `rootWidth` units wide shows a second column `sideWidth` wide.
  static bool TwoColumns(float rootWidth, float sideWidth = kSideWidth) {
    return rootWidth >= kPageWidth + kGap + sideWidth + 8.0f * kMargin;
  }
  // The content column under `root`, stretched between the bars (above the banner while one
  // shows).
  static host::Widget* Page(host::GameObject& root);
  // The second column beside `page` (made by Page): active only while the screen is wide enough
  // for both, the page then moving left to make room.
  static host::Widget* Side(host::Widget* page, float width = kSideWidth);
};
