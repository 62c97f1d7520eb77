// Last-played card.
#include "menus/screens/LastPlayItem.hpp"

#include <algorithm>

#include "gameplay/SongCoverArt.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/screens/MenuStyle.hpp"

// Builds the last-played card and bends it as the list is pulled down. Build lays out the cover,
// the text box and the tray, and stores pointers to the parts that change later. Model writes a
// song into those parts, while ApplyPull turns a pull distance into scale, spin, fade and offset.
// Both use the pointers unchecked, so the component has to come from Build.
LastPlayItem* LastPlayItem::Build(host::GameObject* parent) {
  auto* card =
      MenuStyle::Rounded(parent, "LastPlayed", {0, 0}, {520, 210}, {0.22f, 0.20f, 0.40f, 1.0f}, 26);
  card->SetGradient({0.30f, 0.22f, 0.55f, 1}, {0.16f, 0.18f, 0.34f, 1});
  card->style.kind = host::ShapeKind::Rounded;
  card->style.cornerRadius = 26;
  card->style.gradient = true;
  host::GameObject* c = &card->gameObject();
  auto* item = c->AddComponent<LastPlayItem>();
  MenuStyle::Key(c, "Caption", "menu_last_played", {85, 72}, 20, {290, 28}, MenuStyle::kDim)
      ->align = host::HAlign::Left;
  auto* coverFace = MenuStyle::Rounded(c, "Cover", {-170, 0}, {150, 150}, MenuStyle::kAccent, 24);
  coverFace->raycastTarget = false;
  item->coverLetter =
      MenuStyle::Text(&coverFace->gameObject(), "Note", "\xE2\x99\xAB", {0, 0}, 90, {140, 140});
  item->coverFace = coverFace;
  item->cover = &coverFace->gameObject();
  auto* titleBox = host::ui::Create<host::Widget>(c, "TitleBox");
  titleBox->size = {290, 90};
  titleBox->gameObject().localPosition = {85, 20, 0};
  item->titleObject = &titleBox->gameObject();
  item->title = MenuStyle::Text(item->titleObject, "Title", "", {0, 12}, 30, {290, 40});
  item->title->align = host::HAlign::Left;
  item->author =
      MenuStyle::Text(item->titleObject, "Author", "", {0, -24}, 20, {290, 28}, MenuStyle::kDim);
  item->author->align = host::HAlign::Left;
  auto* tray = MenuStyle::Rounded(c, "Tray", {85, -60}, {300, 60}, {0, 0, 0, 0.25f}, 30);
  tray->raycastTarget = false;
  item->tray = &tray->gameObject();
  // The resting place is kept so that ApplyPull can offset the tray from a fixed point; offsets
  // taken from the current position would add up frame after frame.
  item->trayStart = item->tray->localPosition;
  item->decoration = MenuStyle::Rounded(c, "Glow", {-170, 0}, {190, 190}, MenuStyle::kGold, 95);
  item->decoration->raycastTarget = false;
  item->decoration->sortingOrder = -1;
  item->decoration->SetAlpha(0.0f);
  item->playButton =
      MenuStyle::Pill(item->tray, "Play", "\xE2\x96\xB6", {0, 0}, {200, 52}, MenuStyle::kGreen);
  return item;
}

void LastPlayItem::Model(SongPtr song) {
  // Pointers are compared, not contents: the same object passed again redraws nothing, even if its
  // fields have changed, while a second object for the same song does redraw.
  if (song == model_) return;
  model_ = std::move(song);
  title->SetText(model_ ? model_->songName : std::string());
  if (model_) {
    const SongCoverArt art = SongCoverArt::For(*model_);
    coverFace->SetGradient(art.top, art.bottom);
    coverLetter->SetText(art.letter);
  }
  author->SetText(model_ ? model_->author : std::string());
}

void LastPlayItem::ApplyPull(float pull, float deltaTime) {
  // At rest everything is put back exactly, including the rotation, which has built up over time
  // and would not return to zero by itself.
  if (pull <= 0.0f) {
    scale = 0.0f;
    cover->localScale = {1, 1, 1};
    cover->localRotationZ = 0.0f;
    titleObject->localScale = {1, 1, 1};
    tray->localPosition = trayStart;
    playButton->gameObject().GetComponent<host::UISprite>()->SetAlpha(1.0f);
    decoration->SetAlpha(0.0f);
    return;
  }
  // With the distance at 240, a pull of 60 gives 0.25: cover at 1.25, title at 0.75, glow and
  // button both at half alpha, tray 15 lower. From 120 on it stays at 0.5, where the glow is full
  // and the button invisible.
  scale = std::clamp(pull / configuredDistance, 0.0f, 0.5f);
  cover->localScale = {1 + scale, 1 + scale, 1};
  titleObject->localScale = {1 - scale, 1 - scale, 1};
  // The spin accumulates with time instead of following the pull: at the limit it gains 25 per
  // second for as long as the list is held down.
  cover->localRotationZ += 50.0f * scale * deltaTime;
  decoration->SetAlpha(2.0f * scale);
  playButton->gameObject().GetComponent<host::UISprite>()->SetAlpha(1.0f - 2.0f * scale);
  tray->localPosition = {trayStart.x, trayStart.y - 60.0f * scale, trayStart.z};
}
