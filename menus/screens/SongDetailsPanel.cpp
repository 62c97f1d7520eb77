// The song details panel.
#include "menus/screens/SongDetailsPanel.hpp"

#include "gameplay/BandChoice.hpp"
#include "gameplay/SongCoverArt.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/screens/SongItemView.hpp"
#include "player/PlayerDataService.hpp"
#include "song/Types.hpp"

namespace {

// Draws one song with the player's record beside it and lets the player start it or change its
// band. Build makes the card once, with empty texts; Show stores a song and Refresh fills in the
// rest from the song, the player data, BandChoice and the rules in SongItemView. Nothing here
// watches the player data, so Refresh has to run again after the record changes, as StepBand does
// after a band step. Playing itself is left to onPlay.
constexpr float kWidth = 400.0f;
constexpr const char* kStar = "\xE2\x98\x85";   // ★
constexpr const char* kCrown = "\xE2\x99\x9B";  // ♛

// "Best: 120" in the current language.
std::string Line(const char* key, const std::string& value) {
  host::Localization& texts = host::Localization::Instance();
  // A key without a translation is shown as it stands, so the line never loses its caption.
  return (texts.Exists(key) ? texts.Get(key) : std::string(key)) + ": " + value;
}

}  // namespace

SongDetailsPanel* SongDetailsPanel::Build(host::GameObject* parent) {
  auto* card =
      host::UiKit::Rounded(parent, "Details", {0, 0}, {kWidth, 630}, host::UiKit::kCard, 26);
  // The offset of -315 is half the height of 630, which brings the card's top edge level with the
  // parent's.
  card->AnchorPoint({0.5f, 1.0f}, {0, -315});
  card->raycastTarget = false;
  host::GameObject* c = &card->gameObject();
  auto* p = c->AddComponent<SongDetailsPanel>();
  p->cover = host::UiKit::Rounded(c, "Cover", {0, 175}, {240, 240}, host::UiKit::kAccent, 28);
  p->cover->raycastTarget = false;
  p->coverLetter =
      host::UiKit::Text(&p->cover->gameObject(), "Letter", "", {0, 0}, 140, {220, 220});
  p->title = host::UiKit::Text(c, "Title", "", {0, 20}, 30, {kWidth - 30, 40});
  p->author =
      host::UiKit::Text(c, "Author", "", {0, -18}, 20, {kWidth - 30, 28}, host::UiKit::kDim);
  p->best = host::UiKit::Text(c, "Best", "", {0, -56}, 22, {kWidth - 30, 30});
  for (int i = 0; i < 3; ++i) {
    // i - 1 puts the marks at x = -44, 0 and 44, centred on the card.
    p->marks[static_cast<std::size_t>(i)] =
        host::UiKit::Text(c, "Mark", kStar, {static_cast<float>(i - 1) * 44.0f, -96}, 34, {40, 40},
                          host::UiKit::kOff);
  }
  p->easier =
      host::UiKit::Pill(c, "Easier", "\xE2\x97\x82", {-160, -146}, {52, 44}, host::UiKit::kBar);
  p->band = host::UiKit::Text(c, "Band", "", {0, -146}, 22, {250, 36}, host::UiKit::kGold);
  p->harder =
      host::UiKit::Pill(c, "Harder", "\xE2\x96\xB8", {160, -146}, {52, 44}, host::UiKit::kBar);
  p->easier->onClick.Add([p] { p->StepBand(-1); });
  p->harder->onClick.Add([p] { p->StepBand(1); });
  host::Label* caption = nullptr;
  p->play = host::UiKit::Pill(c, "Play", "menu_play", {0, -230}, {300, 72}, host::UiKit::kGreen,
                              true, &caption);
  // The song is looked up at the moment of the click, so the one handler serves whatever song is
  // shown then. Without a song or a listener the click does nothing.
  p->play->onClick.Add([p] {
    if (p->song_ && p->onPlay) p->onPlay(p->song_);
  });
  // Shares its place with the Play button; Refresh shows exactly one of the two.
  p->locked =
      host::UiKit::Text(c, "Locked", "", {0, -230}, 22, {kWidth - 30, 60}, host::UiKit::kDim);
  p->locked->wrap = true;
  return p;
}

void SongDetailsPanel::Show(SongPtr song) {
  song_ = std::move(song);
  Refresh();
}

void SongDetailsPanel::Refresh() {
  // With no song the whole card is hidden and its old texts are left alone.
  gameObject().SetActive(song_ != nullptr);
  if (!song_) return;
  // The painted cover where it can be made, else the gradient and the title's letter.
  const bool painted = cover->SetCover(song_->songName);
  const SongCoverArt art = SongCoverArt::For(*song_);
  // The gradient and the letter stand in for the painting together: a painted cover gets an empty
  // letter, or it would lie over the picture.
  if (!painted) cover->SetGradient(art.top, art.bottom);
  coverLetter->SetText(painted ? std::string() : art.letter);
  title->SetText(song_->songName);
  author->SetText(song_->author);
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  const PlayerSongModel* record = nullptr;
  // No player data and no entry for this song both leave the record null, which reads as a best
  // score of 0 and no lit marks.
  if (player != nullptr) {
    if (auto it = player->song_data.find(song_->id); it != player->song_data.end()) {
      record = &it->second;
    }
  }
  best->SetText(Line("runpanel_best", std::to_string(record != nullptr ? record->score : 0)));
  const bool crowned = record != nullptr && record->crown > 0;
  // One crown is enough to replace the stars: crown 1 with star 3 shows one gold crown and two
  // grey ones, while crown 0 with star 2 shows two gold stars.
  const int lit = record == nullptr ? 0 : crowned ? record->crown : record->star;
  for (int i = 0; i < 3; ++i) {
    host::Label* mark = marks[static_cast<std::size_t>(i)];
    mark->SetText(crowned ? kCrown : kStar);
    mark->color = i < lit ? host::UiKit::kGold : host::UiKit::kOff;
  }
  const bool choosing = BandChoice::Enabled();
  band->SetText(Line("runpanel_band", BandChoice::DisplayName(BandChoice::BandFor(*song_))));
  easier->gameObject().SetActive(choosing);
  harder->gameObject().SetActive(choosing);
  // The same rule as the list rows use, so the panel and the row cannot disagree on whether a song
  // is open.
  const SongRowState state = SongItemView::StateFor(*song_, player);
  // A song that could be bought counts as closed here too: the panel offers no purchase, only the
  // level text.
  const bool open = state != SongRowState::LockedLevel && state != SongRowState::LockedBuyable;
  play->gameObject().SetActive(open);
  locked->gameObject().SetActive(!open);
  if (!open) locked->SetText(SongItemView::UnlockText(song_->levelUnlock));
}

void SongDetailsPanel::StepBand(int direction) {
  if (!song_) return;
  // The direction is passed on without a range check; which band results is up to BandChoice.
  BandChoice::Step(*song_, direction);
  Refresh();
}
