// Tab contents, row recycling, purchases and the favourites reset.
#include "menus/screens/SongListView.hpp"

#include <cstdlib>
#include <optional>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MenuStyle.hpp"
#include "menus/screens/PurchasePrompt.hpp"
#include "menus/screens/SongSearch.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"

// Fills one tab with songs and shows them through a small pool of rows that are reused while
// scrolling. UpdateSongsList gathers the songs into datasong, Initialize fits the pool and the
// recycler to their number, and the recycler then calls OnSongItemNeedInitialized to bind a row to
// an index. Row clicks come back through events to be played or bought. On the own music tab
// ownSongs runs parallel to datasong, so the two must be rebuilt together. The selection is an
// index into datasong, with -1 for none, and survives the recycling of rows.
SongListView* SongListView::Build(host::GameObject* parent, int category, float viewHeight) {
  auto* scroll = host::ui::Create<host::ScrollView>(parent, "Tab" + std::to_string(category));
  scroll->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  host::GameObject* go = &scroll->gameObject();
  auto* view = go->AddComponent<SongListView>();
  view->indexCategory = category;
  view->scroll = scroll;
  host::GameObject* content = go->world().CreateObject("Content", go);
  content->layer = go->layer;
  scroll->content = content;
  view->itemScrollList = content->AddComponent<host::WrapContent>();
  view->itemScrollList->itemSize = menus::kSongRowHeight;
  // Whole rows that fit, plus three spare so that partly visible rows at both edges are covered. A
  // height of 1500 with rows of 110 would give 13 + 3 = 16.
  const int pool = static_cast<int>(viewHeight / menus::kSongRowHeight) + 3;
  for (int i = 0; i < pool; ++i) {
    view->listSongItemViews.push_back(SongItemView::Build(content));
    view->listSongItemViews.back()->category = category;
  }
  view->emptyHint = MenuStyle::Text(go, "EmptyHint", "", {0, 0}, 24, {460, 120}, MenuStyle::kDim);
  view->emptyHint->gameObject().SetActive(false);
  return view;
}

void SongListView::OnEnable() {
  if (itemScrollList == nullptr) return;  // still being built
  // Enabling can happen many times, so the flag keeps one subscription per message. Only the
  // favourites tab listens for the reset, as its contents depend on the player's hearts.
  if (!subscribed_) {
    if (indexCategory == 0)
      MessageBus::Instance()->Subscribe(MessageBusType::ResetSongsList, reset_);
    // A login brings the friends' ranks: the rows show them again.
    MessageBus::Instance()->Subscribe(MessageBusType::LogedintoServer, login_);
    subscribed_ = true;
  }
  UpdateSongsList();
}

void SongListView::OnDisable() {
  // The bus may be destroyed before the views at shutdown, so it is not asked for unless it still
  // exists.
  if (subscribed_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::ResetSongsList, reset_);
    MessageBus::Instance()->Unsubscribe(MessageBusType::LogedintoServer, login_);
  }
  subscribed_ = false;
}

// Picks one source in order: the own music folder, a search, or the tab's category. A search
// covers the whole catalogue whichever tab is open, the own music tab included.
void SongListView::UpdateSongsList() {
  datasong.clear();
  if (indexCategory < 0) {
    host::Log::Error("Song list tab with a negative category " + std::to_string(indexCategory));
    return;
  }
  // Must be emptied even when it is not refilled, because rows treat any index below its size as
  // an own file. During a search on that tab they would otherwise show files in place of catalogue
  // songs.
  ownSongs.clear();
  const auto catalogue = ConfigManager::Instance().configSongData;
  if (indexCategory == OwnMusicLibrary::kCategory && filter.empty()) {
    // The folder is looked at each time the tab shows: files come and go between visits.
    ownSongs = OwnMusicLibrary::Scan(OwnMusicLibrary::Folder());
    for (const OwnMusicSong& own : ownSongs) {
      datasong.push_back(
          std::make_shared<const ConfigSongDataItem>(OwnMusicLibrary::RecordOf(own)));
    }
  } else if (catalogue && !filter.empty()) {
    for (auto& song : catalogue->GetAllSong()) {
      if (song->Category > 0 && SongSearch::Matches(*song, filter)) datasong.push_back(song);
    }
  } else if (catalogue) {
    if (indexCategory == 0) {
      PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
      static const std::optional<std::vector<std::int32_t>> kNone;
      // A missing player record is passed as an absent favourites list, so the player pointer is
      // never dereferenced when null.
      for (auto& s : catalogue->GetListFavorite(player != nullptr ? player->favorite : kNone)) {
        datasong.push_back(s);
      }
      needUpdate = true;
    } else if (auto list = catalogue->GetListSongsWithCategory(indexCategory); list != nullptr) {
      datasong.assign(list->begin(), list->end());
    }
  }
  // A shorter list pulls the selection back to its last song: index 7 with 5 songs becomes 4. With
  // no songs it becomes -1, which already means nothing selected.
  if (selected >= static_cast<int>(datasong.size()))
    selected = static_cast<int>(datasong.size()) - 1;
  const int count = static_cast<int>(datasong.size());
  // The recycler counts downwards from 0, so 10 songs give the range -9 to 0. For none or one the
  // range is held at two rows, and Initialize switches the recycler off.
  itemScrollList->minIndex = count <= 1 ? -1 : 1 - count;
  itemScrollList->maxIndex = 0;
  Initialize();
}

void SongListView::Initialize() {
  // The pool lives as long as the view while this method runs at each update. Adding the handlers
  // again would make one click act several times.
  if (!isInitialized) {
    itemScrollList->onInitializeItem.Add([this](host::GameObject* row, int wrap, int real) {
      OnSongItemNeedInitialized(row, wrap, real);
    });
    for (SongItemView* row : listSongItemViews) {
      row->OnSongSelected.Add([this](const SongPtr& s) { OnSongItemClicked(s); });
      row->OnTryToBuySong.Add([this](SongItemView* r) { OnTryToBuySong(r); });
      row->OnFavouriteAdded.Add([this](SongItemView* r) { OnFavouriteAdded.Invoke(r); });
    }
    isInitialized = true;
  }
  const int count = static_cast<int>(datasong.size());
  const bool fits = static_cast<float>(count) * menus::kSongRowHeight <= scroll->viewLength();
  scroll->scrollEnabled = !fits;
  // A list that fits cannot be scrolled, so an offset left from a longer list would leave its rows
  // out of sight with no way back.
  if (fits) scroll->SetScrollOffset(0.0f);
  for (int i = 0; i < static_cast<int>(listSongItemViews.size()); ++i) {
    listSongItemViews[static_cast<std::size_t>(i)]->gameObject().SetActive(i < count);
  }
  // The recycler's bounds cannot hold fewer than two rows, so a list of none or one song is
  // laid out here, and the recycler is never asked for a song that is not there.
  itemScrollList->SetEnabled(count > 1);
  if (count == 1) {
    host::GameObject* row = &listSongItemViews.front()->gameObject();
    // The recycler is off for a single song, so the row is placed by hand with its centre half a
    // row below the top, then bound to index 0.
    row->localPosition = {row->localPosition.x, -0.5f * menus::kSongRowHeight,
                          row->localPosition.z};
    OnSongItemNeedInitialized(row, 0, 0);
  } else if (isActiveAndEnabled() && count > 1) {
    // Skipped while the view is inactive. OnEnable runs UpdateSongsList again, so the rows are
    // laid out when the tab is shown.
    itemScrollList->ResetChildPositions();
  }
  if (emptyHint != nullptr) {
    emptyHint->gameObject().SetActive(count == 0);
    if (count == 0) {
      // The filter is tested first, so a failed search gives the same hint on each tab, even where
      // the tab itself would have its own text.
      emptyHint->SetKey(!filter.empty()                               ? "menu_no_match"
                        : indexCategory == 0                          ? "menu_no_favourites"
                        : indexCategory == OwnMusicLibrary::kCategory ? "menu_no_own_music"
                                                                      : "menu_no_songs");
    }
  }
  ShowSelection();
}

void SongListView::RefreshSongList() {
  UpdateSongsList();
}

void SongListView::RefreshScreenView() {
  for (SongItemView* row : listSongItemViews) {
    if (row->gameObject().activeSelf()) row->RefreshView();
  }
}

// Binds a pooled row to a song. The real index is zero or negative, so -2 becomes position 2 and
// is shown as number 3. An index past the end hides the row instead of reading beyond datasong.
void SongListView::OnSongItemNeedInitialized(host::GameObject* row, int /*wrapIndex*/,
                                             int realIndex) {
  auto* view = row->GetComponent<SongItemView>();
  if (view == nullptr) {
    host::Log::Warning("Could not get SongItemView component from game object " + row->name());
    return;
  }
  const int at = std::abs(realIndex);
  const int count = static_cast<int>(datasong.size());
  if (at >= count) {
    host::Log::Warning("--Scroll index (" + std::to_string(realIndex) +
                       ") has gone out of bound (" + std::to_string(count) + ") at game object " +
                       row->name());
    row->SetActive(false);
    return;
  }
  view->category = indexCategory;
  // Assigned on each binding, with no value for catalogue songs, so a reused row does not keep the
  // own file it showed before.
  view->own = at < static_cast<int>(ownSongs.size())
                  ? std::optional<OwnMusicSong>(ownSongs[static_cast<std::size_t>(at)])
                  : std::nullopt;
  view->Index(at + 1);
  view->Model(datasong[static_cast<std::size_t>(at)]);
  view->SetSelected(at == selected);
}

// The checks run in order: unplayable file, lives, then the repeat guard. A refusal by the first
// two leaves the guard untouched, so the player can click again at once.
void SongListView::OnSongItemClicked(const SongPtr& song) {
  if (!song) return;
  for (std::size_t i = 0; i < ownSongs.size() && i < datasong.size(); ++i) {
    if (datasong[i] != song || ownSongs[i].state != OwnMusicState::Unplayable) continue;
    // Nothing to play: the reason, and the player stays on the list.
    SceneManager::Instance()->OpenPopup(
        Scenes::MessageBoxPopup,
        MessageBoxDataModel(ownSongs[i].relativeName + ": " + ownSongs[i].reason,
                            host::Localization::Instance().Get("menu_ok"), [] {}, "", {}));
    return;
  }
  LivesManager* lives = LivesManager::Instance();
  if (!lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  if (!shouldProcessSongItemClick) return;
  // Cleared before the scene is opened, so a second click during the change cannot start another
  // run. The song list controller sets it again in OnShown.
  shouldProcessSongItemClick = false;
  OnSongClicked.Invoke(song);
  // The current song is stored before the game scene opens. The song list controller reads it back
  // after the result screen to count songs for its prompts.
  GlobalService::Instance()->SetCurrentSongPlay(song);
  SceneManager::Instance()->OpenScene(Scenes::MainGame, {}, false);
}

void SongListView::OnTryToBuySong(SongItemView* row) {
  PlayerDataService& service = PlayerDataService::Instance();
  host::Log::Info("OnTryToBuySong " + std::to_string(service.GetRuby()));
  if (row == nullptr || !row->model) return;
  // A song already bought is never charged again; rows are recycled, so all are refreshed.
  PurchasePrompt::Offer(row->model, [this] { RefreshBoughtRows(); });
}

void SongListView::RefreshBoughtRows() {
  for (SongItemView* row : listSongItemViews) {
    if (row->model) row->RefreshItemView();
  }
}

// The rebuild waits for the delay, so the rows stay in place until then. Two resets within the
// delay start two routines, and each rebuilds from the favourites as they are at that moment.
void SongListView::OnReset(const Message& /*message*/) {
  needUpdate = true;
  StartCoroutine(ResetRoutine());
}

host::Routine SongListView::ResetRoutine() {
  co_await host::WaitForSeconds{menus::kFavouritesResetDelay};
  UpdateSongsList();
}

// Finds the pooled row bound to song i, or null when it is scrolled out of the pool. Both number
// and model must match, since a reused row can still carry the number of an earlier list.
SongItemView* SongListView::RowShowing(int i) const {
  if (i < 0) return nullptr;
  for (SongItemView* row : listSongItemViews) {
    if (row->gameObject().activeSelf() && row->Index() == i + 1 && row->model &&
        i < static_cast<int>(datasong.size()) &&
        row->model == datasong[static_cast<std::size_t>(i)]) {
      return row;
    }
  }
  return nullptr;
}

void SongListView::ShowSelection() {
  for (SongItemView* row : listSongItemViews) {
    row->SetSelected(selected >= 0 && row->Index() == selected + 1);
  }
}

void SongListView::MoveSelection(int step) {
  const int count = static_cast<int>(datasong.size());
  if (count == 0) return;
  // With nothing selected, Down starts at the first song and Up at the last. Otherwise the move
  // stops at the ends: from 9 of 10 songs, a step of 1 stays at 9.
  selected = selected < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(selected + step, 0, count - 1);
  const float top = static_cast<float>(selected) * menus::kSongRowHeight;
  scroll->ScrollToShow(top, top + menus::kSongRowHeight);
  // Rebinds the rows at once after the scroll, so the newly selected song has a row before the
  // mark is drawn and before a key in the same frame looks for it.
  itemScrollList->WrapNow();
  ShowSelection();
}

void SongListView::ToggleSelectedFavourite() {
  SongItemView* row = RowShowing(selected);
  if (row == nullptr || row->favorite == nullptr ||
      !row->favorite->gameObject().activeInHierarchy())
    return;
  // Flips the row's own toggle rather than the player's record, so the key takes the same path as
  // a click on the heart. Rows with a hidden heart were turned away above.
  row->favorite->Set(!row->favorite->isOn());
}

void SongListView::ActivateSelection() {
  if (selected < 0 || selected >= static_cast<int>(datasong.size())) return;
  SongItemView* row = RowShowing(selected);
  if (row == nullptr) return;
  // A locked row never reaches play. With a price above 0 it leads to the purchase offer, and with
  // no price the key does nothing.
  if (row->CheckLockFlowLevel()) {
    if (row->model->priceRuby > 0) OnTryToBuySong(row);
    return;
  }
  OnSongItemClicked(row->model);
}
