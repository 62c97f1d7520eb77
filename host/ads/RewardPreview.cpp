// The song preview, its countdown and its end.
#include "host/ads/RewardPreview.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/ads/AdLayout.hpp"
#include "host/ads/AdTexts.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

// Times a song preview and reports whether it was played through. Show fills the widgets, restarts
// the count and starts the sound; Update adds frame time and redraws the countdown. Finish is the
// shared exit for both endings: it hides the layer, stops the sound, raises onEarned for a full
// play and then onClosed with the result. Elapsed time alone decides the end, not the audio, so a
// preview without a clip still counts down and earns.
RewardPreview* RewardPreview::Create(int order) {
  GameObject* layer = AdLayout::Layer("HouseRewardVideo", order);
  auto* c = layer->AddComponent<RewardPreview>();
  auto* back = ui::Create<UISprite>(layer, "Backdrop");
  back->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  back->SetGradient({0.10f, 0.08f, 0.20f, 1.0f}, {0.02f, 0.02f, 0.05f, 1.0f});
  back->raycastTarget = true;

  const Color soft{0.78f, 0.78f, 0.88f, 1.0f};
  AdLayout::Text(layer, "Kind", "", {0, 390}, 26, {400, 40}, soft)->SetKey("ad_song_preview");
  c->cover = AdLayout::Face(layer, "Cover", {0, 140}, {340, 340}, c->preview.coverTop, 28);
  c->cover->SetGradient(c->preview.coverTop, c->preview.coverBottom);
  c->coverLetter = AdLayout::Text(&c->cover->gameObject(), "Letter", "", {0, 0}, 170, {320, 260},
                                  Color::White());
  c->titleLabel = AdLayout::Text(layer, "Title", "", {0, -80}, 36, {480, 56}, Color::White());
  c->artistLabel = AdLayout::Text(layer, "Artist", "", {0, -125}, 24, {480, 36}, soft);

  auto* bar = ui::Create<ProgressBar>(layer, "Progress");
  bar->size = {420, 12};
  bar->cornerRadius = 6;
  bar->backgroundColor = {0.25f, 0.25f, 0.35f, 1.0f};
  bar->fillColor = {0.98f, 0.78f, 0.25f, 1.0f};
  bar->gameObject().localPosition = {0, -200, 0};
  c->progress = bar;
  c->countdownLabel =
      AdLayout::Text(layer, "Countdown", "", {0, -250}, 30, {480, 44}, {0.98f, 0.78f, 0.25f, 1});
  AdLayout::Text(layer, "Hint", "", {0, -300}, 22, {480, 34}, soft)->SetKey("ad_unlock_hint");

  auto* closeFace =
      AdLayout::Face(layer, "Close", {215, 420}, {64, 64}, {0.2f, 0.2f, 0.26f, 1}, 32);
  AdLayout::Text(&closeFace->gameObject(), "Label", "X", {0, 0}, 30, {56, 56}, Color::White());
  c->closeButton = AdLayout::ButtonOn(closeFace);
  // Goes through CloseEarly, so this button can never earn the reward, whatever the time left.
  c->closeButton->onClick.Add([c] { c->CloseEarly(); });
  layer->SetActive(false);
  return c;
}

void RewardPreview::Show(const HousePreview& shown) {
  preview = shown;
  // The song's own cover, as the menus show it; its colours and letter only where none is made.
  const bool painted = !preview.title.empty() && cover->SetCover(preview.title);
  if (!painted) cover->SetGradient(preview.coverTop, preview.coverBottom);
  coverLetter->SetText(painted ? std::string() : preview.coverLetter);
  titleLabel->SetText(preview.title);
  artistLabel->SetText(preview.artist);
  played_ = 0.0f;
  // The seconds left are never negative, so -1 matches no real count and the first ShowCountdown
  // writes the text even if the last preview stopped on the same number.
  shownSeconds_ = -1;
  gameObject().SetActive(true);
  ShowCountdown();
  if (playAudio && preview.clip) playAudio(preview.clip);
}

bool RewardPreview::showing() const {
  return gameObject().activeSelf();
}

float RewardPreview::remaining() const {
  // The last frame usually overshoots, for example 15.02 s played of 15; the clamp makes that 0
  // instead of a negative time.
  return std::max(0.0f, preview.seconds - played_);
}

void RewardPreview::ShowCountdown() {
  // The bar moves every frame, while the text below changes once a second: 6 s of 15 gives 0.4 and
  // 9 left. A length of zero counts as full, which avoids dividing by it.
  progress->SetValue(preview.seconds > 0 ? std::min(1.0f, played_ / preview.seconds) : 1.0f);
  const int left = static_cast<int>(std::ceil(remaining()));
  if (left == shownSeconds_) return;
  shownSeconds_ = left;
  countdownLabel->SetText(AdTexts::Filled("ad_reward_in", "n", std::to_string(left)));
}

void RewardPreview::Update() {
  played_ += Engine::Get().clock().unscaledDeltaTime();
  ShowCountdown();
  // Checked after the redraw, so the final frame has set a full bar and 0 seconds. A length of
  // zero or less ends as earned on the first Update.
  if (played_ >= preview.seconds) Finish(true);
}

void RewardPreview::CloseEarly() {
  // Once the preview has ended this does nothing, so a late press cannot raise a second onClosed
  // with false.
  if (showing()) Finish(false);
}

void RewardPreview::Finish(bool earned) {
  // Hidden before the events, so showing() is already false for their listeners.
  gameObject().SetActive(false);
  if (stopAudio) stopAudio();
  // Listeners of onEarned run before those of onClosed, so the reward is announced by the time the
  // close is.
  if (earned) onEarned.Invoke();
  onClosed.Invoke(earned);
}

}  // namespace host
