// The content column, kept clear of the banner while one shows.
#include "menus/screens/MenuLayout.hpp"

#include <algorithm>

#include "host/core/Component.hpp"
#include "host/core/GameObject.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Widget.hpp"

namespace {

// The top edge of the banner strip in `page`'s parent's space, or 0 while no banner shows.
float BannerTop(const host::Widget& page) {
  if (!host::SceneStack::HasInstance()) return 0.0f;
  host::GameObject* root = host::SceneStack::Instance().uiRoot();
  if (root == nullptr) return 0.0f;
  for (host::GameObject* layer : root->children()) {
    if (layer->name() != "HouseBanner" || !layer->activeInHierarchy()) continue;
    for (host::GameObject* strip : layer->children()) {
      auto* w = strip->GetComponent<host::Widget>();
      if (strip->name() != "Strip" || w == nullptr || !strip->activeInHierarchy()) continue;
      const host::Widget* parent = page.ParentWidget();
      if (parent == nullptr) return 0.0f;
      return w->worldRect().yMax - parent->worldRect().yMin;
    }
  }
  return 0.0f;
}

// Moves the page's bottom edge above the banner while it shows, so a list ends where the banner
// starts and its last row can be scrolled into sight.
class PageAboveBanner : public host::Component {
 public:
  host::Widget* page = nullptr;
  void LateUpdate() override {
    const float bottom =
        std::max(MenuLayout::kBottomBar, BannerTop(*page)) + MenuLayout::kMargin;
    if (bottom == bottom_) return;
    bottom_ = bottom;
    page->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {-MenuLayout::kPageWidth * 0.5f, bottom},
                        {MenuLayout::kPageWidth * 0.5f, -(MenuLayout::kTopBar + MenuLayout::kMargin)});
  }

 private:
  float bottom_ = -1.0f;
};

}  // namespace

host::Widget* MenuLayout::Page(host::GameObject& root) {
  auto* page = host::ui::Create<host::Widget>(&root, "Page");
  page->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {-kPageWidth * 0.5f, kBottomBar + kMargin},
                      {kPageWidth * 0.5f, -(kTopBar + kMargin)});
  page->gameObject().AddComponent<PageAboveBanner>()->page = page;
  return page;
}
