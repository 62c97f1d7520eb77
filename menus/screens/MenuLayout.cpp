// The content column.
#include "menus/screens/MenuLayout.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Widget.hpp"

// Pins a 530 wide column to the window's centre line, 6 units clear of each bar, so only its
// height follows the window.
host::Widget* MenuLayout::Page(host::GameObject& root) {
  auto* page = host::ui::Create<host::Widget>(&root, "Page");
  page->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {-kPageWidth * 0.5f, kBottomBar + 6},
                      {kPageWidth * 0.5f, -(kTopBar + 6)});
  return page;
}
