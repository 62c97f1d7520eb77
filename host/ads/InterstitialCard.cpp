// The full-screen card, its wait before the close button and its closing.
#include "host/ads/InterstitialCard.hpp"

#include <cmath>
#include <string>

#include "host/ads/AdLayout.hpp"
#include "host/ads/AdTexts.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/input/Input.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

// Runs a full-screen card that can be dismissed only after a wait, unless its action button is
// used. Create builds the layer hidden; Show fills it, restarts the wait and sets the input cover;
// Update adds frame time until ShowWait swaps the countdown for the close button. Both buttons end
// in Finish, which hides the layer, releases the cover and raises onClosed. Disabling or
// destroying the component releases the cover too, but raises no onClosed.
InterstitialCard* InterstitialCard::Create(int order) {
  GameObject* layer = AdLayout::Layer("HouseInterstitial", order);
  auto* c = layer->AddComponent<InterstitialCard>();
  auto* shade = ui::Create<UISprite>(layer, "Shade");
  shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->SetSolid({0.04f, 0.04f, 0.07f, 0.92f});
  shade->raycastTarget = true;

  auto* cardFace = AdLayout::Face(layer, "Card", {0, 0}, {460, 700}, {0.98f, 0.98f, 1.0f, 1}, 30);
  GameObject* p = &cardFace->gameObject();
  // Centred at 170 and 360 high, the header reaches 350, the top edge of the 700-high card. The
  // accent here is the record's default until Show applies the card's own.
  c->header = AdLayout::Face(p, "Header", {0, 170}, {460, 360}, c->card.accent, 30);
  AdLayout::Text(&c->header->gameObject(), "Note", "\xE2\x99\xAA", {0, 10}, 150, {300, 220},
                 Color::White());
  auto* tag = AdLayout::Face(p, "Tag", {-172, 325}, {84, 26}, {0.98f, 0.78f, 0.25f, 1.0f}, 6);
  AdLayout::Text(&tag->gameObject(), "Label", "", {0, 0}, 16, {80, 24}, {0.1f, 0.1f, 0.1f, 1})
      ->SetKey("ad_tag");
  const Color ink{0.15f, 0.15f, 0.2f, 1.0f};
  c->titleLabel = AdLayout::Text(p, "Title", "", {0, -60}, 38, {420, 60}, ink);
  c->textLabel = AdLayout::Text(p, "Text", "", {0, -140}, 24, {400, 90}, {0.4f, 0.4f, 0.48f, 1});
  auto* action = AdLayout::Face(p, "Action", {0, -270}, {320, 76}, c->card.accent, 38);
  c->actionLabel =
      AdLayout::Text(&action->gameObject(), "Label", "", {0, 0}, 28, {300, 60}, Color::White());
  c->actionButton = AdLayout::ButtonOn(action);
  c->actionButton->onClick.Add([c] {
    // The address is opened before Finish, because an onClosed listener may call Show and replace
    // the card.
    if (!c->card.url.empty()) Platform::OpenURL(c->card.url);
    c->Finish();
  });
  auto* closeFace =
      AdLayout::Face(layer, "Close", {215, 420}, {64, 64}, {0.2f, 0.2f, 0.26f, 1}, 32);
  AdLayout::Text(&closeFace->gameObject(), "Label", "X", {0, 0}, 30, {56, 56}, Color::White());
  c->closeButton = AdLayout::ButtonOn(closeFace);
  c->closeButton->onClick.Add([c] { c->Close(); });
  c->waitLabel =
      AdLayout::Text(layer, "Wait", "", {175, 420}, 22, {200, 40}, {0.8f, 0.8f, 0.86f, 1.0f});
  layer->SetActive(false);
  return c;
}

void InterstitialCard::OnDestroy() {
  Input::SetCover(this, false);
  if (onGone) onGone();
}

void InterstitialCard::OnDisable() {
  Input::SetCover(this, false);
}

void InterstitialCard::Show(const HouseAdCard& shown) {
  card = shown;
  header->SetRounded(card.accent, 30);
  if (auto* face = actionButton->gameObject().GetComponent<UISprite>()) {
    face->SetRounded(card.accent, 38);
  }
  titleLabel->SetText(card.title);
  textLabel->SetText(card.text);
  actionLabel->SetText(card.buttonText.empty() ? Localization::Instance().Get("ad_open")
                                               : card.buttonText);
  // Without an address the card has nothing to open, and the wait is not to be skipped.
  actionButton->gameObject().SetActive(!card.url.empty());
  shownFor_ = 0.0f;
  // The first ShowWait after this computes 3, never -1, so it cannot return early and the label is
  // written for every new card.
  shownWait_ = -1;
  closeButton->gameObject().SetActive(false);
  gameObject().SetActive(true);
  Input::SetCover(this, true);
  ShowWait();
}

bool InterstitialCard::showing() const {
  return gameObject().activeSelf();
}

void InterstitialCard::ShowWait() {
  // Rounding up shows whole seconds still to wait: after 0.4 s, 2.6 gives 3; after 2.1 s, 0.9
  // gives 1; at 3 s it reaches 0 and the close button appears.
  const int left = static_cast<int>(std::ceil(kCloseAfter - shownFor_));
  // Update calls this every frame, but the text and active states change only when the whole
  // number does.
  if (left == shownWait_) return;
  shownWait_ = left;
  const bool canClose = left <= 0;
  closeButton->gameObject().SetActive(canClose);
  waitLabel->gameObject().SetActive(!canClose);
  if (!canClose) waitLabel->SetText(AdTexts::Filled("ad_close_in", "n", std::to_string(left)));
}

void InterstitialCard::Update() {
  // Real time: a paused or slowed game clock does not keep the player waiting longer.
  shownFor_ += Engine::Get().clock().unscaledDeltaTime();
  ShowWait();
}

void InterstitialCard::Close() {
  // Same limit as in ShowWait, so a call from code obeys the wait just as the button does.
  if (shownFor_ < kCloseAfter) return;
  Finish();
}

void InterstitialCard::Finish() {
  // A card already hidden is left alone, so onClosed fires at most once per Show.
  if (!showing()) return;
  gameObject().SetActive(false);
  Input::SetCover(this, false);
  // Raised last: a listener that shows the next card at once keeps its cover, which a later
  // release would clear.
  onClosed.Invoke();
}

}  // namespace host
