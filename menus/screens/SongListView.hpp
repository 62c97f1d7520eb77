// One tab of the song list: the favourites (tab 0), one catalogue category or the player's own
// music, on a recycling list of rows; plays, buys, follows the favourites and the search text,
// and the keyboard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"
#include "menus/screens/SongItemView.hpp"
#include "music/Types.hpp"
#include "util/MessageBus.hpp"

namespace host {
class GameObject;
class Label;
class ScrollView;
class WrapContent;
}  // namespace host

class SongListView : public host::Component {
 public:
  using SongPtr = SongItemView::SongPtr;

  int indexCategory = 0;
  std::vector<SongPtr> datasong;
  // The own music tab's files, one for each song of datasong (empty on the other tabs).
  std::vector<OwnMusicSong> ownSongs;
  host::ScrollView* scroll = nullptr;
  host::WrapContent* itemScrollList = nullptr;
  std::vector<SongItemView*> listSongItemViews;  // the pool of row widgets
  bool isInitialized = false;
  bool needUpdate = false;
  bool shouldProcessSongItemClick = true;
  // The search text (titles and authors): while set, every tab lists the matching songs of the
  // whole catalogue, so a search never depends on the tab it was typed on; empty: the tab's own.
  std::string filter;
  // Shown instead of rows when the list is empty: why, and what to do.
  host::Label* emptyHint = nullptr;
  // The song the keyboard has chosen (position in datasong), -1 when none.
  int selected = -1;
  host::Event<SongPtr> OnSongClicked;
  // The heart flies from this row (to the favourites tab).
  host::Event<SongItemView*> OnFavouriteAdded;

  void UpdateSongsList();
  // Shows each row's song as it stands now (after a purchase).
  void RefreshBoughtRows();
  void Initialize();
  void RefreshSongList();
  void RefreshScreenView();
  void OnSongItemNeedInitialized(host::GameObject* row, int wrapIndex, int realIndex);
  void OnSongItemClicked(const SongPtr& song);
  void OnTryToBuySong(SongItemView* row);
  void OnReset(const Message& message);

  // Keyboard: moves the chosen song by `step` rows and brings it into view.
  void MoveSelection(int step);
  void ClearSelection() {
    selected = -1;
    ShowSelection();
  }
  // Keyboard: plays the chosen song, or tries to buy it when it is locked with a price.
  void ActivateSelection();
  // Keyboard: switches the chosen song's favourite mark, as its heart does.
  void ToggleSelectedFavourite();
  // The row widget that shows position `i` of datasong now, or nullptr.
  SongItemView* RowShowing(int i) const;

  void OnEnable() override;
  void OnDisable() override;

  // A tab view stretched over `parent`, with a pool of rows enough for `viewHeight` units.
  static SongListView* Build(host::GameObject* parent, int category, float viewHeight);

 private:
  host::Routine ResetRoutine();
  void ShowSelection();
  MessageHandler reset_ = [this](const Message& m) { OnReset(m); };
  MessageHandler login_ = [this](const Message&) { RefreshScreenView(); };
  bool subscribed_ = false;
};
