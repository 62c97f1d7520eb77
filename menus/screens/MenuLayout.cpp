// The content columns, kept clear of the banner while one shows.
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
  const host::Widget* parent = page.ParentWidget();
  if (root == nullptr || parent == nullptr) return 0.0f;
  for (host::GameObject* layer : root->children()) {
    if (layer->name() != "HouseBanner" || !layer->activeInHierarchy()) continue;
    for (host::GameObject* strip : layer->children()) {
      auto* w = strip->GetComponent<host::Widget>();
      if (strip->name() != "Strip" || w == nullptr || !strip->activeInHierarchy()) continue;
      return w->worldRect().yMax - parent->worldRect().yMin;
    }
  }
  return 0.0f;
}

// Each frame after the updates: the page's bottom edge above the banner while it shows (a list
// ends where the banner starts, so its last row can be scrolled into sight), and the second
// column beside the page while the screen is wide enough.
class PageFit : public host::Component {
 public:
  host::Widget* page = nullptr;
  host::Widget* side = nullptr;
  float sideWidth = MenuLayout::kSideWidth;

  void LateUpdate() override {
    const host::Widget* parent = page->ParentWidget();
    const bool wide =
        side != nullptr && parent != nullptr && MenuLayout::TwoColumns(parent->size.x, sideWidth);
    const float bottom = std::max(MenuLayout::kBottomBar, BannerTop(*page)) + MenuLayout::kMargin;
    if (bottom == bottom_ && wide == wide_) return;
    bottom_ = bottom;
    wide_ = wide;
    const float top = -(MenuLayout::kTopBar + MenuLayout::kMargin);
    const float half = MenuLayout::kPageWidth * 0.5f;
    const float shift = wide ? -(sideWidth + MenuLayout::kGap) * 0.5f : 0.0f;
    page->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {shift - half, bottom}, {shift + half, top});
    if (side == nullptr) return;
    side->gameObject().SetActive(wide);
    const float x = shift + half + MenuLayout::kGap;
    side->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {x, bottom}, {x + sideWidth, top});
  }

 private:
  float bottom_ = -1.0f;
  bool wide_ = false;
};

}  // namespace

host::Widget* MenuLayout::Page(host::GameObject& root) {
  auto* page = host::ui::Create<host::Widget>(&root, "Page");
  page->AnchorStretch({0.5f, 0.0f}, {0.5f, 1.0f}, {-kPageWidth * 0.5f, kBottomBar + kMargin},
                      {kPageWidth * 0.5f, -(kTopBar + kMargin)});
  page->gameObject().AddComponent<PageFit>()->page = page;
  return page;
}

host::Widget* MenuLayout::Side(host::Widget* page, float width) {
  auto* fit = page->gameObject().GetComponent<PageFit>();
  host::GameObject* root = page->gameObject().parent();
  if (fit == nullptr || root == nullptr) return nullptr;
  fit->sideWidth = width;
  if (fit->side == nullptr) {
    fit->side = host::ui::Create<host::Widget>(root, "Side");
    fit->side->gameObject().SetActive(false);
  }
  return fit->side;
}
