// The banner strip and its button.
#include "host/ads/BannerView.hpp"

#include "host/ads/AdLayout.hpp"
#include "host/ads/AdTexts.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

// Builds the strip's widgets once on a layer of their own, then refills them for each card passed
// to Show. The button's handler reads the view's stored card when it is pressed, so one handler
// serves whichever card was shown last. Visibility is the active state of the whole layer, while
// the lift moves only the strip inside it.
BannerView* BannerView::Create(int order) {
  GameObject* layer = AdLayout::Layer("HouseBanner", order);
  auto* view = layer->AddComponent<BannerView>();
  auto* strip = ui::Create<UISprite>(layer, "Strip");
  strip->AnchorStretch({0, 0}, {1, 0}, {0, 0}, {0, kHeight});
  strip->SetGradient({0.16f, 0.17f, 0.24f, 1.0f}, {0.10f, 0.10f, 0.15f, 1.0f});
  strip->raycastTarget = true;
  view->strip = strip;
  GameObject* s = &strip->gameObject();
  // Wide enough for the tag's longest word ("РЕКЛАМА").
  auto* tag = AdLayout::Face(s, "Tag", {-234, 22}, {68, 26}, {0.98f, 0.78f, 0.25f, 1.0f}, 6);
  AdLayout::Text(&tag->gameObject(), "Label", "", {0, 0}, 15, {66, 24}, {0.1f, 0.1f, 0.1f, 1})
      ->SetKey("ad_tag");
  // Centred at -28 and 336 wide, the title runs from -196 to 140, between the tag's right edge at
  // -200 and the button's left edge at 145.
  view->titleLabel = AdLayout::Text(s, "Title", "", {-28, 22}, 24, {336, 32}, Color::White());
  view->titleLabel->align = HAlign::Left;
  view->titleLabel->wrap = false;
  view->textLabel =
      AdLayout::Text(s, "Text", "", {-28, -17}, 15, {336, 38}, {0.75f, 0.77f, 0.85f, 1.0f});
  view->textLabel->align = HAlign::Left;
  // Two lines rather than one shrunk past reading.
  view->textLabel->wrap = true;
  auto* face = AdLayout::Face(s, "Button", {200, 0}, {110, 52}, {0.30f, 0.45f, 0.95f, 1.0f}, 26);
  AdLayout::Text(&face->gameObject(), "Label", "", {0, 0}, 22, {100, 40}, Color::White())
      ->SetKey("ad_open");
  view->button = AdLayout::ButtonOn(face);
  view->button->onClick.Add([view] {
    if (!view->card.url.empty()) Platform::OpenURL(view->card.url);
  });
  return view;
}

void BannerView::Show(const HouseAdCard& shown) {
  card = shown;
  titleLabel->SetText(card.title);
  textLabel->SetText(card.text);
  // SetRounded takes colour and radius together, so the radius of 26 given in Create is repeated
  // here.
  if (auto* face = button->gameObject().GetComponent<UISprite>()) face->SetRounded(card.accent, 26);
  button->gameObject().SetActive(!card.url.empty());
  SetVisible(true);
}

void BannerView::SetVisible(bool on) {
  gameObject().SetActive(on);
}

void BannerView::SetLift(float units) {
  if (units == lift_) return;
  lift_ = units;
  // Both offsets move by the same amount, which keeps the height at kHeight: a lift of 50 puts the
  // strip between 50 and 134.
  strip->AnchorStretch({0, 0}, {1, 0}, {0, units}, {0, units + kHeight});
}

bool BannerView::visible() const {
  return gameObject().activeSelf();
}

}  // namespace host
