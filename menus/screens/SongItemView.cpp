// Song rows: building, the state table and the row's controls.
#include "menus/screens/SongItemView.hpp"

#include <string>

#include "gameplay/BandChoice.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "util/MessageBus.hpp"

namespace {

using host::ui::Create;

// Builds a song row once and redraws it for whatever song it is given, so rows can be reused.
// Model stores the song and calls RefreshItemView, which has RefreshView work out the state and
// the parts shared by all rows, then picks stars, crowns or the play-now text. Rows of the
// player's own music take a separate path through ShowOwnSong. Since a row keeps its widgets
// between songs, each path has to hide what another path may have shown. Presses on play and buy
// are only reported through events; the listeners decide what follows.
constexpr const char* kPlay = "\xE2\x96\xB6";  // ▶

// Purchases are keyed by the id as text, while song_data is keyed by the id itself, hence the
// conversion.
bool Bought(const ConfigSongDataItem& song, const PlayerDataModel* player) {
  return player != nullptr && player->song_buy.count(std::to_string(song.id)) != 0;
}

// Three marks side by side, each a toggle showing a lit or a dim symbol.
std::array<host::Toggle*, 3> Marks(host::GameObject* parent, host::Icon symbol, host::Color lit) {
  std::array<host::Toggle*, 3> out{};
  for (int i = 0; i < 3; ++i) {
    auto* slot = Create<host::Widget>(parent, "Mark" + std::to_string(i + 1));
    slot->size = {30, 30};
    // The slots stand at x = -32, 0 and 32 around the parent's centre.
    slot->gameObject().localPosition = {static_cast<float>(i - 1) * 32.0f, 0, 0};
    auto* on = host::UiKit::IconSprite(&slot->gameObject(), "On", symbol, {0, 0}, 28, lit);
    auto* off =
        host::UiKit::IconSprite(&slot->gameObject(), "Off", symbol, {0, 0}, 28, host::UiKit::kOff);
    auto* t = slot->gameObject().AddComponent<host::Toggle>();
    // These toggles only display a result, so the player must not be able to flip them.
    t->interactable = false;
    t->checkmark = &on->gameObject();
    t->offMark = &off->gameObject();
    t->Set(false, false);
    t->ShowMarks();
    out[static_cast<std::size_t>(i)] = t;
  }
  return out;
}

}  // namespace

// Works out the state from the song and the player alone, without touching a row, so the details
// panel can use it too. Null player data counts as level 1 with nothing bought or played.
SongRowState SongItemView::StateFor(const ConfigSongDataItem& song, const PlayerDataModel* player) {
  const int level = player != nullptr ? player->level : 1;
  // Either the level or a purchase opens a song: at level 4 a song with levelUnlock 5 is locked,
  // but not once it is bought.
  if (level < song.levelUnlock && !Bought(song, player)) {
    return song.priceRuby > 0 ? SongRowState::LockedBuyable : SongRowState::LockedLevel;
  }
  if (player == nullptr) return SongRowState::New;
  const auto it = player->song_data.find(song.id);
  if (it == player->song_data.end()) return SongRowState::New;
  // A single crown makes the song Crowned, whatever its stars.
  return it->second.crown > 0 ? SongRowState::Crowned : SongRowState::Played;
}

// Puts the level where the translated text has its first '-', so each language can place the
// number itself. With 7, a text like "Level - needed" becomes "Level 7 needed"; a text without a
// dash gets the number at its end.
std::string SongItemView::UnlockText(int level) {
  std::string text = host::Localization::Instance().Get("198");
  const std::string n = std::to_string(level);
  if (const std::size_t dash = text.find('-'); dash != std::string::npos) {
    text.replace(dash, 1, n);
  } else {
    text += n;
  }
  return text;
}

SongItemView* SongItemView::Build(host::GameObject* parent, const char* name) {
  auto* rowWidget = Create<host::Widget>(parent, name);
  rowWidget->size = {520, 110};
  host::GameObject* row = &rowWidget->gameObject();
  auto* v = row->AddComponent<SongItemView>();
  // The keyboard's mark: made first, so it lies under the row as a rim.
  v->selection =
      host::UiKit::Rounded(row, "Selected", {0, 0}, {534, 124}, {1, 0.82f, 0.25f, 0.95f}, 22);
  v->selection->raycastTarget = false;
  v->selection->gameObject().SetActive(false);
  v->imgBG = host::UiKit::Rounded(row, "Background", {0, 0}, {520, 110}, host::UiKit::kCard, 18);
  v->imgBG->raycastTarget = false;
  v->lbIndex = host::UiKit::Text(row, "Index", "", {-232, 0}, 26, {44, 40}, host::UiKit::kDim);
  v->lbSongTitle = host::UiKit::Text(row, "Title", "", {-50, 18}, 26, {300, 36});
  v->lbSongTitle->align = host::HAlign::Left;
  v->lbAuthor = host::UiKit::Text(row, "Author", "", {-50, -20}, 20, {300, 28}, host::UiKit::kDim);
  v->lbAuthor->align = host::HAlign::Left;
  v->bannerSongStatus = host::UiKit::Text(row, "Badge", "", {-160, 42}, 15, {60, 20});
  v->bannerSongStatus->gameObject().SetActive(false);

  auto* stars = Create<host::Widget>(row, "Stars");
  stars->size = {100, 30};
  stars->gameObject().localPosition = {150, -28, 0};
  v->widgetShowStar = &stars->gameObject();
  v->starImages = Marks(v->widgetShowStar, host::Icon::Star, host::UiKit::kGold);
  auto* crowns = Create<host::Widget>(row, "Crowns");
  crowns->size = {100, 30};
  crowns->gameObject().localPosition = {150, -28, 0};
  v->widgetShowCrow = &crowns->gameObject();
  v->crownImages = Marks(v->widgetShowCrow, host::Icon::Crown, host::UiKit::kGold);
  // Lies in the same spot as the stars and the crowns, so only one of the three may be visible at
  // a time.
  v->playNowlb =
      host::UiKit::Text(row, "PlayNow", "", {150, -28}, 18, {130, 26}, host::UiKit::kGreen);

  v->btnPlaySong = host::UiKit::Pill(row, "Play", kPlay, {210, 14}, {64, 64}, host::UiKit::kAccent);
  v->btnPlaySong->onClick.Add([v] { v->OnSongItemClicked(); });

  // An invisible face of 50 by 50 units around icons of 34, which gives the heart a larger area to
  // press.
  auto* heartFace = Create<host::UISprite>(row, "Favourite");
  heartFace->size = {50, 50};
  heartFace->style.kind = host::ShapeKind::Rounded;
  heartFace->color = {0, 0, 0, 0};
  heartFace->gameObject().localPosition = {140, 14, 0};
  auto* heartOn = host::UiKit::IconSprite(&heartFace->gameObject(), "On", host::Icon::Heart, {0, 0},
                                          34, host::UiKit::kLife);
  auto* heartOff = host::UiKit::IconSprite(&heartFace->gameObject(), "Off", host::Icon::Heart,
                                           {0, 0}, 34, host::UiKit::kOff);
  v->favorite = heartFace->gameObject().AddComponent<host::Toggle>();
  v->favorite->checkmark = &heartOn->gameObject();
  v->favorite->offMark = &heartOff->gameObject();
  v->favorite->Set(false, false);
  v->favorite->ShowMarks();
  // Added after the first Set, so building the row is not taken for a change by the player.
  v->favorite->onValueChanged.Add([v](bool on) { v->ToggleFavouriteChange(on); });

  host::Label* price = nullptr;
  // Pill hands back its label through the last argument; it is needed below to make room for the
  // diamond and to set the price.
  v->btnBuySong = host::UiKit::Pill(row, "Buy", "", {175, 16}, {130, 50},
                                    {0.16f, 0.45f, 0.70f, 1.0f}, false, &price);
  host::UiKit::IconSprite(&v->btnBuySong->gameObject(), "Diamond", host::Icon::Diamond, {-42, 0},
                          26, host::UiKit::kDiamond);
  // Moved to the right of the pill's middle, since the diamond stands at x = -42.
  price->gameObject().localPosition = {14, 0, 0};
  price->size = {90, 46};
  v->priceRuby = price;
  v->btnBuySong->onClick.Add([v] { v->OnSongBuyItemClicked(); });
  v->lblRequied =
      host::UiKit::Text(row, "Requirement", "", {160, -32}, 17, {190, 24}, host::UiKit::kGold);

  v->btnBand = host::UiKit::Pill(row, "Band", "", {-130, -42}, {120, 22}, host::UiKit::kCard, false,
                                 &v->lbBand);
  v->lbBand->fontSize = 14;
  v->lbBand->color = host::UiKit::kGold;
  v->btnBand->onClick.Add([v] { v->OnBandClicked(); });
  // Stays hidden until RefreshView finds that band choosing is enabled.
  v->btnBand->gameObject().SetActive(false);

  auto* rankBg = host::UiKit::Rounded(row, "Rank", {-232, 36}, {40, 24}, host::UiKit::kGold, 12);
  v->levelRankingBG = &rankBg->gameObject();
  v->indexRanking = host::UiKit::Text(v->levelRankingBG, "Value", "", {0, 0}, 16, {40, 24},
                                      {0.1f, 0.1f, 0.1f, 1});
  v->levelRankingBG->SetActive(false);
  return v;
}

// Each press goes one band up. From SuperHard it asks for a step down by the full number of bands
// instead, and so counts on BandChoice::Step to keep the result in range.
void SongItemView::OnBandClicked() {
  if (!model) return;
  const bool hardest = BandChoice::BandFor(*model) == Difficulty::SuperHard;
  BandChoice::Step(*model, hardest ? -static_cast<int>(Difficulty::NUM_TYPE) : 1);
  RefreshView();
}

// Stores the song and redraws the row. A null song is stored but nothing is redrawn, so the row
// keeps its old look while its handlers see no song.
void SongItemView::Model(SongPtr song) {
  model = std::move(song);
  RefreshItemView();
}

void SongItemView::Index(int value) {
  index = value;
  if (lbIndex != nullptr) lbIndex->SetText(std::to_string(index));
}

// Redraws the row together with its result. RefreshView must come first: it sets the state that
// the lock test below reads, and it shows widgets that the rest of this method hides again.
void SongItemView::RefreshItemView() {
  if (!model) return;
  RefreshView();
  // ShowOwnSong, called from RefreshView, has already drawn the whole row; going on would look up
  // a catalogue record for it.
  if (own) return;
  if (CheckLockFlowLevel()) return;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  const PlayerSongModel* best = nullptr;
  if (player != nullptr) {
    if (auto it = player->song_data.find(model->id); it != player->song_data.end()) {
      best = &it->second;
    }
  }
  // Any record hides the play-now text, even one with 0 stars, which then shows three dim ones.
  if (best != nullptr) {
    if (playNowlb != nullptr) playNowlb->gameObject().SetActive(false);
    if (best->crown > 0) {
      SetNumCrowns(best->crown);
    } else {
      SetNumStars(best->star);
    }
  } else if (playNowlb != nullptr) {
    // UnLockSong has just shown both rows of marks, and they would lie over the text.
    HideStarsAndCrowns();
    playNowlb->gameObject().SetActive(true);
    playNowlb->SetKey("255");
  } else {
    // A row without the play-now label falls back to three dim stars.
    SetNumStars(0);
  }
}

void SongItemView::RefreshView() {
  if (!model) return;
  if (own) {
    ShowOwnSong();
    return;
  }
  // An unplayable own song leaves this label in another colour, so it is reset before a catalogue
  // song uses it.
  if (playNowlb != nullptr) playNowlb->color = host::UiKit::kGreen;
  state = StateFor(*model, PlayerDataService::Instance().GetPlayerData());
  const std::string& kind = model->typeSong;
  // Only NEW and HOT carry a badge; any other kind hides it, so a recycled row never keeps the
  // badge of the song it showed before.
  if (kind == "NEW" || kind == "HOT") {
    bannerSongStatus->gameObject().SetActive(true);
    bannerSongStatus->SetKey(kind == "NEW" ? "menu_badge_new" : "menu_badge_hot");
    bannerSongStatus->color = kind == "NEW" ? newName : hotName;
  } else {
    bannerSongStatus->gameObject().SetActive(false);
  }
  // The badge is settled above this point, so locked rows carry it too; what follows is for open
  // rows only.
  if (CheckLockFlowLevel()) {
    LockSong(model->levelUnlock);
    return;
  }
  UnLockSong();
  if (btnBand != nullptr) {
    btnBand->gameObject().SetActive(BandChoice::Enabled());
    if (BandChoice::Enabled()) {
      lbBand->SetText(BandChoice::DisplayName(BandChoice::BandFor(*model)) + " \xE2\x96\xB8");
    }
  }
  lbAuthor->SetText(model->author);
  SetTitle(model->songName);
  lbIndex->gameObject().SetActive(true);
  RefreshLevelRanking();
}

// Reads the stored state and does not work it out again, so it is only as fresh as the last
// RefreshView.
bool SongItemView::CheckLockFlowLevel() {
  return model && (state == SongRowState::LockedLevel || state == SongRowState::LockedBuyable);
}

// Fades just the background and the texts that stay visible in a locked row; LockSong hides most
// controls outright.
void SongItemView::SetRowAlpha(float a) {
  imgBG->SetAlpha(a);
  lbSongTitle->SetAlpha(a);
  lbAuthor->SetAlpha(a);
  lbIndex->SetAlpha(a);
}

// Draws the locked look: half-faded texts, no play button, marks or heart, and the level that
// opens the song. It reads the model without a check, so the caller must have tested it.
void SongItemView::LockSong(int level) {
  SetTitle(model->songName);
  lbAuthor->SetText(model->author);
  widgetShowCrow->SetActive(false);
  widgetShowStar->SetActive(false);
  btnPlaySong->gameObject().SetActive(false);
  if (favorite != nullptr) favorite->gameObject().SetActive(false);
  levelRankingBG->SetActive(false);
  if (playNowlb != nullptr) playNowlb->gameObject().SetActive(false);
  SetRowAlpha(0.5f);
  // The same test as in StateFor, so the price shows exactly for songs in the LockedBuyable state.
  const bool buyable = model->priceRuby > 0;
  btnBuySong->gameObject().SetActive(buyable);
  if (buyable) priceRuby->SetText("x" + std::to_string(model->priceRuby));
  lblRequied->gameObject().SetActive(true);
  lblRequied->SetText(UnlockText(level));
}

// Undoes LockSong. It shows both the star and the crown row, which share one place, so a caller
// has to hide at least one afterwards, as RefreshItemView and ShowOwnSong do.
void SongItemView::UnLockSong() {
  lbIndex->gameObject().SetActive(true);
  widgetShowCrow->SetActive(true);
  widgetShowStar->SetActive(true);
  btnPlaySong->gameObject().SetActive(true);
  if (favorite != nullptr) {
    favorite->gameObject().SetActive(true);
    PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
    // Missing player data or a missing favourites list leaves the heart off.
    bool on = false;
    if (player != nullptr && player->favorite) {
      for (const std::int32_t id : *player->favorite) on = on || id == model->id;
    }
    // Showing the stored state is not a change by the player.
    settingFavourite_ = true;
    favorite->Set(on, false);
    settingFavourite_ = false;
  }
  SetRowAlpha(1.0f);
  btnBuySong->gameObject().SetActive(false);
  lblRequied->gameObject().SetActive(false);
}

void SongItemView::RefreshLevelRanking() {
  // No social-network login is possible in this game, so the friends' rank never shows.
  if (!PlayerDataService::Instance().IsLoginedFacebook()) levelRankingBG->SetActive(false);
}

// Lights the first n stars: 2 lights the first two, 0 or less lights none, and 3 or more lights
// all three. The crowns are hidden because they lie in the same place.
void SongItemView::SetNumStars(int n) {
  widgetShowCrow->SetActive(false);
  widgetShowStar->SetActive(true);
  for (int k = 1; k <= 3; ++k) starImages[static_cast<std::size_t>(k - 1)]->Set(k <= n, false);
}

void SongItemView::SetNumCrowns(int n) {
  widgetShowStar->SetActive(false);
  widgetShowCrow->SetActive(true);
  for (int k = 1; k <= 3; ++k) crownImages[static_cast<std::size_t>(k - 1)]->Set(k <= n, false);
}

void SongItemView::HideStarsAndCrowns() {
  widgetShowStar->SetActive(false);
  widgetShowCrow->SetActive(false);
}

// Draws a song from the player's own music. It still takes the title from the model, so such a row
// needs both own and model set.
void SongItemView::ShowOwnSong() {
  const bool playable = own->state != OwnMusicState::Unplayable;
  // Set by hand, since StateFor is skipped here; a state left over from a locked catalogue song
  // would otherwise make the row count as locked.
  state = SongRowState::New;
  bannerSongStatus->gameObject().SetActive(false);
  // Has to come before the hiding below, because it turns the marks, the heart and the play button
  // on.
  UnLockSong();
  HideStarsAndCrowns();
  if (favorite != nullptr) favorite->gameObject().SetActive(false);  // not a catalogue song
  if (btnBand != nullptr) btnBand->gameObject().SetActive(false);
  levelRankingBG->SetActive(false);
  btnPlaySong->gameObject().SetActive(playable);
  SetTitle(model->songName);
  // A long reason is cut on the row; pressing the row shows it whole.
  constexpr std::size_t kShortReason = 40;
  std::string reason = own->reason;
  if (reason.size() > kShortReason) {
    // Sizes are in bytes, and the cut must not split a UTF-8 character. It starts at 39 and moves
    // back while that byte is a continuation byte: a two-byte character at 38 and 39 moves it to
    // 38, so bytes 0 to 37 are kept before the ellipsis.
    std::size_t cut = kShortReason - 1;
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;
    reason = reason.substr(0, cut) + "\xE2\x80\xA6";
  }
  // An unplayable file shows the reason, a playable one its artist, or its relative name when no
  // artist is known.
  lbAuthor->SetText(!playable ? reason : !own->artist.empty() ? own->artist : own->relativeName);
  if (playNowlb != nullptr) {
    playNowlb->gameObject().SetActive(true);
    playNowlb->SetKey(own->state == OwnMusicState::Ready ? "menu_own_ready"
                      : playable                         ? "menu_own_new"
                                                         : "menu_own_unplayable");
    playNowlb->color = playable ? host::UiKit::kGreen : host::UiKit::kLife;
  }
  SetRowAlpha(playable ? 1.0f : 0.6f);
}

void SongItemView::SetTitle(const std::string& title) {
  lbSongTitle->SetText(title);
}

// The row does not start the song itself; it passes the model to the listeners, null included.
void SongItemView::OnSongItemClicked() {
  OnSongSelected.Invoke(model);
}

void SongItemView::ShowNotEnoughDiamonds() {
  // The message box gets finished texts, not keys, so they are fetched in the current language at
  // each call.
  SceneManager::Instance()->OpenPopup(
      Scenes::MessageBoxPopup,
      MessageBoxDataModel(host::Localization::Instance().Get("menu_not_enough_diamonds"),
                          host::Localization::Instance().Get("menu_ok"), [] {}, "", {}));
}

void SongItemView::OnSongBuyItemClicked() {
  // Passes the row and not just the song, so a listener can also reach the row it came from.
  OnTryToBuySong.Invoke(this);
}

// Handles a press on the heart. The first test drops changes that come from UnLockSong while it
// shows the stored state, which would otherwise write the player data at each redraw.
void SongItemView::ToggleFavouriteChange(bool on) {
  if (settingFavourite_ || !model) return;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return;
  const bool added = player->SetFavorite(model->id, on);
  // Favourites are player data: written now, so a crash or a restart keeps them.
  PlayerDataService::Instance().Save();
  // Sent after the save, and only when a favourite is taken away in a row whose category is 0;
  // adding one sends no such message.
  if (!on && category == 0) MessageBus::Annouce(Message(MessageBusType::ResetSongsList));
  if (added) OnFavouriteAdded.Invoke(this);
}

// Switches only the rim made in Build; the row's state and its song are untouched.
void SongItemView::SetSelected(bool on) {
  if (selection != nullptr) selection->gameObject().SetActive(on);
}
