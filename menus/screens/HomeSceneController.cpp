// The home screen's layout and behaviour.
#include "menus/screens/HomeSceneController.hpp"

#include <algorithm>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/LastPlayItem.hpp"
#include "menus/screens/LeaderBoardHomeItem.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "menus/screens/PurchasePrompt.hpp"
#include "menus/screens/QuitPrompt.hpp"
#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "results/AchivementInHomeItem.hpp"
#include "results/AchivementItem.hpp"
#include "startup/ConfigManager.hpp"

namespace {
using host::ui::Create;
// Space left after each item with a height; an item of height 0 adds none, so it closes up
// completely.
constexpr float kGap = 10.0f;
// The reward type of a video that pays diamonds, as the ad helper counts them.
}  // namespace

// Set in Start and cleared in OnDestroy, so it is null before and after the screen's life.
HomeSceneController* HomeSceneController::instance = nullptr;

// Makes the fixed cards and the empty list; the song rows follow in BuildRows. The order in which
// things are added to uiTable is the order they take on the page.
host::SceneController* HomeSceneController::Build(host::GameObject& root) {
  host::UiKit::Backdrop(root);
  auto* c = root.AddComponent<HomeSceneController>();
  host::Widget* page = MenuLayout::Page(root);
  c->side = MenuLayout::Side(page, MenuLayout::kPageWidth);
  c->scroll = Create<host::ScrollView>(&page->gameObject(), "List");
  c->scroll->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  c->uiTable = root.world().CreateObject("Table", &c->scroll->gameObject());
  c->uiTable->layer = root.layer;
  c->scroll->content = c->uiTable;

  c->itemLastPlay = LastPlayItem::Build(c->uiTable);
  c->itemLastPlay->playButton->onClick.Add([c] { c->ReplayLastSong(); });

  // The quest card sits in a slot of its own so that LayoutTable can shrink the slot to nothing
  // when there is no quest.
  auto* quest = Create<host::Widget>(c->uiTable, "HomeQuestWidget");
  quest->size = {520, 96};
  c->questSlot = &quest->gameObject();
  c->questWidget = AchivementInHomeItem::Build(c->questSlot, 0, 0);

  auto* tips = host::UiKit::Rounded(c->uiTable, "Tips", {0, 0}, {520, 70}, host::UiKit::kCard, 18);
  tips->raycastTarget = false;
  c->TipsObj = &tips->gameObject();
  c->lbTips = host::UiKit::Text(c->TipsObj, "Tip", "", {0, 0}, 19, {490, 60}, host::UiKit::kDim);
  c->lbTips->wrap = true;

  c->freeDiamonds = host::UiKit::Pill(c->uiTable, "FreeDiamonds", "", {0, 0}, {520, 70},
                                      {0.16f, 0.45f, 0.70f, 1.0f});
  host::UiKit::Key(&c->freeDiamonds->gameObject(), "Caption", "menu_free_diamonds", {-40, 0}, 26,
                   {330, 50});
  host::UiKit::IconSprite(&c->freeDiamonds->gameObject(), "Diamond", host::Icon::Diamond, {150, 0},
                          34, host::UiKit::kDiamond);
  // "x?" stays until Start writes the configured reward, and remains if that reward is 0.
  c->lblDiamondReward =
      host::UiKit::Text(&c->freeDiamonds->gameObject(), "Amount", "x?", {200, 0}, 26, {70, 40});
  c->freeDiamonds->onClick.Add([c] { c->ShowHostAds(); });

  auto* header = Create<host::Widget>(c->uiTable, "Header");
  header->size = {520, 40};
  host::UiKit::Key(&header->gameObject(), "Label", "menu_hot_new", {0, 0}, 24, {500, 36})->align =
      host::HAlign::Left;

  c->keys = root.AddComponent<host::KeyboardNavigator>();
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  c->keys->onFocus.Add([c](int i) {
    host::GameObject* item = c->keys->items[static_cast<std::size_t>(i)];
    // The row (or card) that holds the control is brought into view.
    host::GameObject* cell = item;
    while (cell->parent() != nullptr && cell->parent() != c->uiTable) cell = cell->parent();
    if (cell->parent() != c->uiTable) return;  // a card in the side column: always in sight
    if (auto* w = cell->GetComponent<host::Widget>()) {
      // Positions are cell centres with y going down as negative, while the scroll view wants
      // distances from the top. A cell at y = -150 with height 100 gives top = 100 and bottom =
      // 200.
      const float top = -(cell->localPosition.y + w->size.y * 0.5f);
      c->scroll->ScrollToShow(top, top + w->size.y);
    }
  });
  // This first layout records the order of the cards before BuildRows adds anything below them.
  c->LayoutTable();
  return c;
}

HomeSceneController::SongPtr HomeSceneController::LastPlayedSong() {
  const auto catalogue = ConfigManager::Instance().configSongData;
  if (!catalogue) return nullptr;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player != nullptr) {
    // An id the catalogue does not know falls through to the first song, as does missing player
    // data.
    if (auto song = catalogue->GetSongDataItemById(player->last_song_played_id)) return song;
  }
  return ConfigManager::Instance().FirstSong();
}

void HomeSceneController::Start() {
  const GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  if (!configs.enableTips) TipsObj->SetActive(false);
  // A missing key reads as -1, so the intro opens once. The 0 is saved before the pop-up opens, so
  // it counts as seen even if the game ends while it shows.
  if (host::Settings::GetInt("QuestIntro", -1) == -1) {
    host::Settings::SetInt("QuestIntro", 0);
    host::Settings::Save();
    SceneManager::Instance()->OpenPopup(Scenes::IntroQuest);
  }
  instance = this;
  StartCoroutine(StartRoutine());
  if (configs.videoAdsRewardRuby != 0) {
    lblDiamondReward->SetText("x" + std::to_string(configs.videoAdsRewardRuby));
  }
}

// The rows are built a frame after Start. The second layout, one frame later, takes in changes of
// size or visibility made in between.
host::Routine HomeSceneController::StartRoutine() {
  co_await host::NextFrame{};
  BuildRows();
  co_await host::NextFrame{};
  LayoutTable();
}

void HomeSceneController::BuildRows() {
  // Rows are built once. OnShown also reads the flag to know whether the top players' widgets
  // exist yet.
  if (rowsBuilt) return;
  rowsBuilt = true;
  const auto catalogue = ConfigManager::Instance().configSongData;
  // The number runs on across both lists: after three hot songs the first new song gets 4.
  int index = 1;
  auto add = [this, &index](const SongPtr& song, std::vector<SongItemView*>& list) {
    SongItemView* row = SongItemView::Build(uiTable);
    row->OnSongSelected.Add([this](const SongPtr& s) { OnSongItemClicked(s); });
    row->OnTryToBuySong.Add([this](SongItemView* r) { OnTryToBuySong(r); });
    row->category = song->Category;
    row->Index(index++);
    row->Model(song);
    list.push_back(row);
  };
  // Without a catalogue, or with a null list, there are no song rows, but the top players' section
  // is still built.
  if (catalogue) {
    if (auto hot = catalogue->GetAllHotSong(); hot != nullptr) {
      for (const auto& s : *hot) add(s, listHotSongItems);
    }
    if (auto fresh = catalogue->GetAllNewSong(); fresh != nullptr) {
      for (const auto& s : *fresh) add(s, listNewSongItems);
    }
  }
  // Below the songs: the songs stay where a player's eye and the first screen are.
  BuildTopPlayers();
  auto* spacer = Create<host::Widget>(uiTable, "Spacer");
  spacer->size = {520, 40};
  CollectKeys();
  RefreshTopPlayers();
  LayoutTable();
}

// Header, list and status are separate items of the table, so each can close up by itself. The
// list starts at height 0 and gets its size from ShowTopPlayers.
void HomeSceneController::BuildTopPlayers() {
  auto* topBox = Create<host::Widget>(uiTable, "TopPlayersHeader");
  topBox->size = {520, 40};
  topHeader = &topBox->gameObject();
  host::UiKit::Key(topHeader, "Label", "menu_top_players", {0, 0}, 24, {500, 36})->align =
      host::HAlign::Left;
  auto* list = Create<host::Widget>(uiTable, "TopPlayers");
  list->size = {520, 0};
  topList = list;
  auto* status = Create<host::Widget>(uiTable, "TopPlayersStatus");
  status->size = {520, 44};
  lblTopStatus = host::UiKit::Key(&status->gameObject(), "Label", "menu_top_offline", {0, 0}, 19,
                                  {500, 40}, host::UiKit::kDim);
  lblTopStatus->wrap = true;
}

void HomeSceneController::CollectKeys() {
  // The assignment drops the old list, so a second call does not double it. Two song rows give six
  // entries: the two cards' buttons, then play and buy for each row. The onFocus handler uses its
  // index into this list.
  keys->items = {&itemLastPlay->playButton->gameObject(), &freeDiamonds->gameObject()};
  for (auto* list : {&listHotSongItems, &listNewSongItems}) {
    for (SongItemView* row : *list) {
      keys->items.push_back(&row->btnPlaySong->gameObject());
      keys->items.push_back(&row->btnBuySong->gameObject());
    }
  }
}

// Stacks the visible items from the top down, in the table and the side column alike. Call it
// after anything changes an item's height, visibility or parent.
void HomeSceneController::LayoutTable() {
  // Without a quest for today the quest widget hides its card: its place closes up.
  if (auto* slot = questSlot->GetComponent<host::Widget>();
      slot != nullptr && questWidget != nullptr) {
    slot->size.y =
        questWidget->item != nullptr && questWidget->item->gameObject().activeSelf() ? 96.0f : 0.0f;
  }
  // Objects added to the table since it was last laid out join its order at the end.
  for (host::GameObject* child : uiTable->children()) {
    // The order is kept apart from the children because cards moved to the side column leave
    // uiTable; order_ still knows their places when they return.
    if (std::find(order_.begin(), order_.end(), child) == order_.end()) order_.push_back(child);
  }
  float y = 0.0f;
  float sideY = 0.0f;
  // Remembered so that LateUpdate can tell when the column's height has changed.
  sideHeight_ = side->size.y;
  // The side column measures from its centre, so its first item starts half its height up, while
  // the table starts at 0.
  const float sideTop = sideHeight_ * 0.5f;
  for (host::GameObject* child : order_) {
    auto* w = child->GetComponent<host::Widget>();
    // A hidden item takes neither height nor gap.
    if (w == nullptr || !child->activeSelf()) continue;
    const float h = w->size.y;
    // Each column has its own running offset, picked by the item's parent. In the table, heights
    // 96 and 70 put the centres at -48 and -(106 + 35) = -141 and leave the offset at 186.
    float& at = child->parent() == uiTable ? y : sideY;
    child->localPosition = {0, (child->parent() == uiTable ? 0.0f : sideTop) - (at + h * 0.5f), 0};
    at += h + (h > 0 ? kGap : 0);
  }
  scroll->SetContentLength(y);
}

// Brings the screen up to date each time it appears: tip, last played song, row states and top
// players, with the layout last because those steps can change heights.
void HomeSceneController::OnShown() {
  lastTrigger = "showtoright";
  // Guards against adding the scene-change handler twice; OnHidden removes it by the stored id.
  if (!listening_) {
    sceneChange_ =
        SceneManager::Instance()->onSceneChange.Add([this](Scenes) { lastTrigger = "hidetoleft"; });
    listening_ = true;
  }
  // Opens the lock that starting a song closed; without this no song could be started after coming
  // back.
  shouldProcessSongItemClick = true;
  const GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  if (configs.enableTips && !configs.tipsKey.empty()) {
    // Both bounds are inclusive, hence size() - 1. The test for an empty list must come first,
    // since 0 - 1 would wrap to a huge index.
    std::uniform_int_distribution<std::size_t> pick(0, configs.tipsKey.size() - 1);
    lbTips->SetKey(configs.tipsKey[pick(tipRandom)]);
  }
  itemLastPlay->Model(LastPlayedSong());
  RefreshListView();
  // Allows one new query for this showing. On the first showing the rows may not exist yet, and
  // BuildRows then makes the call itself.
  topAsked = false;
  if (rowsBuilt) RefreshTopPlayers();
  LayoutTable();
}

void HomeSceneController::RefreshTopPlayers() {
  // The stored list fills the screen at once and is replaced when the query answers.
  ShowTopPlayers(GlobalService::StoredTopPlayers(), false);
  if (topAsked) return;
  // BuildRows and OnShown both lead here; the flag lets the first call of a showing ask and the
  // others only redraw.
  topAsked = true;
  std::weak_ptr<int> alive = alive_;
  GlobalService::Instance()->QueryTopPlayers([this, alive](const TopQuery& top, bool answered) {
    // The answer may come after the screen is gone, so this test has to stand before the first use
    // of a member.
    if (alive.expired()) return;
    ShowTopPlayers(top, answered);
    std::string names;
    for (const UserCollectGrownModel& row : top.data)
      names += (names.empty() ? ": " : ", ") + row.userName;
    host::Log::Info("Home leaderboard: " + std::to_string(top.data.size()) + " players " +
                    (answered ? "from the server" : "kept from before (no answer)") + names);
    // The answer can change the list's height, and ShowTopPlayers does not move the items around
    // it.
    LayoutTable();
  });
}

// Fills the rows and sets the list's height but leaves the table alone; the callers run
// LayoutTable afterwards.
void HomeSceneController::ShowTopPlayers(const TopQuery& top, bool answered) {
  if (topList == nullptr) return;
  // The text tells an empty answer from no answer, and is seen only while there are no players to
  // show.
  lblTopStatus->SetKey(answered ? "menu_top_none" : "menu_top_offline");
  constexpr float kRow = 64.0f;
  constexpr float kRowGap = 8.0f;
  // Rows are added but not removed; those beyond the current data are hidden below and reused when
  // the list grows.
  while (listTopItems.size() < top.data.size()) {
    const std::string name = "TopPlayer" + std::to_string(listTopItems.size() + 1);
    LeaderBoardHomeItem* row = LeaderBoardHomeItem::Build(&topList->gameObject(), name.c_str());
    listTopItems.push_back(row);
  }
  float y = 0.0f;
  for (std::size_t i = 0; i < listTopItems.size(); ++i) {
    const bool shown = i < top.data.size();
    listTopItems[i]->gameObject().SetActive(shown);
    if (!shown) continue;
    // The place shown is the position in the data, counted from 1.
    listTopItems[i]->Init(top.data[i], std::to_string(i + 1));
    listTopItems[i]->gameObject().localPosition = {0, -(y + kRow * 0.5f), 0};
    y += kRow + kRowGap;
  }
  // The list's own box is laid out by the table: its rows hang from its top.
  topList->size.y = y > 0 ? y - kRowGap : 0.0f;
  // The box is placed by its centre, so the rows move up by half its height. Three rows give a
  // height of 3 × 72 - 8 = 208, and centres -32, -104 and -176 become 72, 0 and -72.
  for (LeaderBoardHomeItem* row : listTopItems) {
    row->gameObject().localPosition.y += topList->size.y * 0.5f;
  }
  // The whole box is switched off, not just the label, so the table gives its place away.
  lblTopStatus->gameObject().parent()->SetActive(top.data.empty());
}

void HomeSceneController::OnHidden() {
  if (listening_ && SceneManager::HasInstance()) {
    SceneManager::Instance()->onSceneChange.Remove(sceneChange_);
  }
  listening_ = false;
}

void HomeSceneController::OnDestroy() {
  // Clears the pointer only if it is still this screen's, so a newer screen that has set it keeps
  // it.
  if (instance == this) instance = nullptr;
}

void HomeSceneController::RefreshListView() {
  for (auto* list : {&listHotSongItems, &listNewSongItems}) {
    for (SongItemView* row : *list) row->RefreshItemView();
  }
}

void HomeSceneController::OnSongItemClicked(const SongPtr& song) {
  if (!song) return;
  LivesManager* lives = LivesManager::Instance();
  // Lives are tested before the lock is taken, so a player who is refused can tap again after a
  // recharge.
  if (!lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  if (!shouldProcessSongItemClick) return;
  // A second tap before the game scene opens stops at the test above; OnShown lifts the lock.
  shouldProcessSongItemClick = false;
  // The song travels through GlobalService, as OpenScene gets empty data; it must be set before
  // the scene opens.
  GlobalService::Instance()->SetCurrentSongPlay(song);
  AnalyticsHelper::Instance()->LogClickItem("Play song in HOME");
  SceneManager::Instance()->OpenScene(Scenes::MainGame, {}, false);
}

// Passes the same tests as a tapped row, with the song looked up at the moment of the tap. The
// click is logged even when nothing starts.
void HomeSceneController::ReplayLastSong() {
  AnalyticsHelper::Instance()->LogClickItem("Replay last song");
  const SongPtr song = LastPlayedSong();
  if (!song) return;
  LivesManager* lives = LivesManager::Instance();
  if (!lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  if (!shouldProcessSongItemClick) return;
  SceneManager* manager = SceneManager::Instance();
  // Asked for only after the tests, so a refused replay brings no advert.
  manager->providers.ads().ShowFullScreenAd();
  shouldProcessSongItemClick = false;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  manager->OpenScene(Scenes::MainGame, {}, false);
}

void HomeSceneController::OnTryToBuySong(SongItemView* row) {
  if (row == nullptr || !row->model) return;
  // The row may be recycled for another song before the answer: refresh whichever shows it.
  PurchasePrompt::Offer(row->model, [this] { RefreshListView(); });
}

// Only asks for the video and names the reward type; no diamonds are added here.
void HomeSceneController::ShowHostAds() {
  AnalyticsHelper::Instance()->LogClickItem("Reward ads in HOME");
  SceneManager::Instance()->providers.ads().ShowRewardVideo(AdsProvider::kDiamonds);
}

void HomeSceneController::LateUpdate() {
  const bool beside = side->gameObject().activeSelf();
  // The side column's visibility is checked each frame, and the cards move only on a change
  // because PlaceCards stores the new state.
  if (beside != beside_) PlaceCards(beside);
  // Positions in the side column hang from its top edge, so a new height needs a new layout even
  // when no card moved.
  if (beside && side->size.y != sideHeight_) LayoutTable();
  // The card follows the list being pulled down past its top (not from the side column).
  itemLastPlay->ApplyPull(beside ? 0.0f : -scroll->scrollOffset(), host::Time::smoothDeltaTime());
}

void HomeSceneController::PlaceCards(bool beside) {
  beside_ = beside;
  LayoutTable();  // the order is known before anything moves
  host::GameObject* to = beside ? &side->gameObject() : uiTable;
  // The order of this list does not decide where the cards land; order_ does.
  for (host::GameObject* card :
       {&itemLastPlay->gameObject(), questSlot, TipsObj, &freeDiamonds->gameObject()}) {
    card->SetParent(to);
  }
  // LayoutTable picks the column by parent, so the cards get their new positions only after the
  // move.
  LayoutTable();
}

// Back does not leave the home screen directly; the quit prompt takes over from here.
void HomeSceneController::OnKeyBack() {
  QuitPrompt::Ask();
}
