// Where the menu screens put their content: a column between the main menu's two bars,
// centred in any window (wide windows get margins, tall ones longer lists).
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

  // The content column under `root`, stretched between the bars (above the banner while one
  // shows).
  static host::Widget* Page(host::GameObject& root);
};
