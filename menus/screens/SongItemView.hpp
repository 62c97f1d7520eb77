// One song row: title, author, index, badge, stars or crowns, price and buy button, unlock
// level, favourite heart and play button, in the state the player's record gives the song.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "host/ui/Event.hpp"
#include "menus/screens/Types.hpp"
#include "music/Types.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class Toggle;
class UISprite;
}  // namespace host

class PlayerDataModel;

class SongItemView : public host::Component {
 public:
  using SongPtr = std::shared_ptr<const ConfigSongDataItem>;

  // The state of `song` for `player` (no record counts as level 1 with nothing played).
  static SongRowState StateFor(const ConfigSongDataItem& song, const PlayerDataModel* player);
  // The unlock text: the text of key "198" with "-" replaced by the level, or the level
  // appended when the text has no "-".
  static std::string UnlockText(int level);

  const SongPtr& Model() const { return model; }
  void Model(SongPtr song);
  int Index() const { return index; }
  void Index(int value);

  SongPtr model;
  int index = 0;
  int category = 0;
  SongRowState state = SongRowState::LockedLevel;
  // Set on the own music tab: the file the row shows, whose state the row shows instead of the
  // catalogue's (no stars, price or favourite).
  std::optional<OwnMusicSong> own;

  host::Label* lbSongTitle = nullptr;
  host::Label* lbAuthor = nullptr;
  host::Label* lbIndex = nullptr;
  std::array<host::Toggle*, 3> starImages{};
  std::array<host::Toggle*, 3> crownImages{};
  host::Label* bannerSongStatus = nullptr;
  host::Color newName{0.30f, 0.85f, 0.45f, 1.0f};
  host::Color hotName{1.0f, 0.42f, 0.25f, 1.0f};
  host::Button* btnPlaySong = nullptr;
  host::GameObject* widgetShowStar = nullptr;
  host::GameObject* widgetShowCrow = nullptr;
  host::Label* priceRuby = nullptr;
  host::Button* btnBuySong = nullptr;
  host::UISprite* imgBG = nullptr;
  host::Label* lblRequied = nullptr;
  host::Label* indexRanking = nullptr;
  host::GameObject* levelRankingBG = nullptr;
  host::Label* playNowlb = nullptr;  // may be none
  host::Toggle* favorite = nullptr;  // may be none
  // The keyboard's mark on the row.
  host::UISprite* selection = nullptr;
  // The band chooser, shown when the player opted in to choosing the band per song.
  host::Button* btnBand = nullptr;
  host::Label* lbBand = nullptr;
  // One band harder, round from Super Hard back to Super Easy.
  void OnBandClicked();

  host::Event<SongPtr> OnSongSelected;
  host::Event<SongItemView*> OnTryToBuySong;
  // A song the player has just added to the favourites (the heart flies from here).
  host::Event<SongItemView*> OnFavouriteAdded;

  void RefreshItemView();
  void RefreshView();
  bool CheckLockFlowLevel();
  void LockSong(int level);
  void UnLockSong();
  void RefreshLevelRanking();
  void SetNumStars(int n);
  void SetNumCrowns(int n);
  void HideStarsAndCrowns();
  void SetTitle(const std::string& title);
  // The own file's row: its title, its state (the reason when it cannot be played).
  void ShowOwnSong();
  void OnSongItemClicked();
  void OnSongBuyItemClicked();
  // A buy with too few diamonds says so in a message box rather than doing nothing.
  static void ShowNotEnoughDiamonds();
  void ToggleFavouriteChange(bool on);
  void SetSelected(bool on);

  void OnEnable() override { RefreshItemView(); }

  // A row widget under `parent` (row size 520 x 110) with its SongItemView.
  static SongItemView* Build(host::GameObject* parent, const char* name = "SongItem");

 private:
  void SetRowAlpha(float a);
  bool settingFavourite_ = false;
};
