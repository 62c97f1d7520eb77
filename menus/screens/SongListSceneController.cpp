// The song list screen's layout and behaviour.
#include "menus/screens/SongListSceneController.hpp"

#include <algorithm>

#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/FavoriteController.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "menus/screens/SongDetailsPanel.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

using host::ui::Create;

// Builds the song list screen as five tabs sharing one search box and one details panel, then
// drives it by clicks and keys. The toggles and the list views are filled in the same order, so
// currentTab indexes both, and SelectTab keeps them in step. A list view rebuilds its songs when
// it is switched on, so tab changes here only switch views on and off. Playing from a row, a key
// or the details panel ends in the current list view, which decides whether the run starts.
// OnShown must follow each started run, because it lets the lists accept song clicks again.
constexpr int kCategories = 3;
// After the catalogue's categories: the player's own music.
constexpr int kTabs = kCategories + 2;
// The tab number is also the category passed to SongListView::Build, so the own music category has
// to be the last tab: 3 + 1 = 4 of tabs 0 to 4. A new catalogue category would move it.
static_assert(OwnMusicLibrary::kCategory == kCategories + 1);
constexpr float kTabHeight = 60.0f;
constexpr float kSearchHeight = 52.0f;
// Rows a tab's pool covers: enough for the tallest window the interface root can give.
constexpr float kPoolHeight = 1500.0f;

}  // namespace

host::SceneController* SongListSceneController::Build(host::GameObject& root) {
  host::UiKit::Backdrop(root);
  auto* c = root.AddComponent<SongListSceneController>();
  host::Widget* page = MenuLayout::Page(root);
  host::GameObject* p = &page->gameObject();

  // Tabs: the favourites heart, then the categories.
  auto* tabRow = Create<host::Widget>(p, "Tabs");
  tabRow->size = {520, kTabHeight};
  tabRow->AnchorPoint({0.5f, 1.0f}, {0, -kTabHeight * 0.5f});
  auto* group = tabRow->gameObject().AddComponent<host::ToggleGroup>();
  c->favorites = root.AddComponent<FavoriteController>();
  // Five tabs share the 520 units, 104 each. Tab 0 is centred at -260 + 52 = -208 and tab 4 at
  // -260 + 468 = 208, so the row stays symmetric about the middle.
  const float tabWidth = 520.0f / static_cast<float>(kTabs);
  for (int t = 0; t < kTabs; ++t) {
    const float x = -260.0f + tabWidth * (static_cast<float>(t) + 0.5f);
    auto* face =
        host::UiKit::Rounded(&tabRow->gameObject(), ("Tab" + std::to_string(t)).c_str(), {x, 0},
                             {tabWidth - 8, kTabHeight - 8}, host::UiKit::kCard, 16);
    auto* on = host::UiKit::Rounded(&face->gameObject(), "On", {0, 0},
                                    {tabWidth - 8, kTabHeight - 8}, host::UiKit::kAccent, 16);
    on->raycastTarget = false;
    host::Widget* caption =
        t == 0
            ? static_cast<host::Widget*>(host::UiKit::IconSprite(
                  &face->gameObject(), "Label", host::Icon::Heart, {0, 0}, 34, host::UiKit::kLife))
            : host::UiKit::Key(&face->gameObject(), "Label", "menu_cat_" + std::to_string(t),
                               {0, 0}, t == OwnMusicLibrary::kCategory ? 18 : 22,
                               {tabWidth - 16, kTabHeight - 12});
    if (t == 0) c->favorites->posFinish = &caption->gameObject();
    auto* toggle = face->gameObject().AddComponent<host::Toggle>();
    toggle->checkmark = &on->gameObject();
    toggle->SetGroup(group);
    toggle->Set(t == c->currentTab, false);
    toggle->ShowMarks();
    on->gameObject().SetActive(t == c->currentTab);
    // The handler is added after the starting state is set, so building the tabs cannot play the
    // tab sound or reach SelectTab while viewSongList is still empty.
    toggle->onValueChanged.Add([c, t](bool isOn) {
      // A toggle being switched off is ignored, and so is one for the tab already current.
      // SelectTab changes currentTab before it sets the toggle, so the keyboard path does not come
      // back through here and repeat the sound.
      if (isOn && t != c->currentTab) {
        c->SoundEffectTab();
        c->SelectTab(t);
      }
    });
    c->tabs.push_back(toggle);
    // Only tabs 1 to 3 carry a count badge. The favourites and own music tabs have none, and the
    // label array starts at 0, hence t - 1.
    if (t > 0 && t <= kCategories) {
      auto* badge = host::UiKit::Rounded(&face->gameObject(), "Badge", {tabWidth * 0.5f - 14, 20},
                                         {28, 28}, host::UiKit::kLife, 14);
      badge->raycastTarget = false;
      c->favorites->lblNotifications[static_cast<std::size_t>(t - 1)] =
          host::UiKit::Text(&badge->gameObject(), "Count", "", {0, 0}, 16, {28, 28});
    }
  }

  // The search box over titles and authors.
  c->search = Create<host::TextInput>(p, "Search");
  c->search->size = {520, kSearchHeight};
  c->search->AnchorPoint({0.5f, 1.0f}, {0, -kTabHeight - 8 - kSearchHeight * 0.5f});
  c->search->SetPlaceholderKey("menu_search");
  c->search->maxLength = 60;
  c->search->onChange.Add([c](const std::string& text) { c->SetFilter(text); });

  auto* lists = Create<host::Widget>(p, "Lists");
  // The top inset is 60 + 52 + 16 = 128. The search box is centred at -94 and ends at -120, which
  // leaves a gap of 8 above the lists.
  lists->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, -kTabHeight - kSearchHeight - 16});
  for (int t = 0; t < kTabs; ++t) {
    SongListView* view = SongListView::Build(&lists->gameObject(), t, kPoolHeight);
    view->OnFavouriteAdded.Add([c](SongItemView* row) {
      if (row->favorite != nullptr) c->favorites->FlyHeart(row->favorite->gameObject().position());
    });
    view->OnSongClicked.Add([c](const SongListView::SongPtr& s) { c->OnSongClicked(s); });
    view->gameObject().SetActive(t == c->currentTab);
    c->viewSongList.push_back(view);
  }

  c->details = SongDetailsPanel::Build(&MenuLayout::Side(page)->gameObject());
  c->details->onPlay = [c](const SongListView::SongPtr& song) {
    // Play goes through the list view rather than straight to the game, so the panel obeys the
    // same checks for unplayable files, lives and repeated clicks as a row does.
    if (SongListView* view = c->CurrentView()) view->OnSongItemClicked(song);
  };

  c->favorites->heartSprite = host::UiKit::IconSprite(&root, "FlyingHeart", host::Icon::Heart,
                                                      {0, 0}, 44, host::UiKit::kLife);
  c->favorites->heartSprite->sortingOrder = 100;
  c->favorites->heartSprite->gameObject().SetActive(false);
  return c;
}

SongListView* SongListSceneController::CurrentView() const {
  if (currentTab < 0 || currentTab >= static_cast<int>(viewSongList.size())) return nullptr;
  return viewSongList[static_cast<std::size_t>(currentTab)];
}

// An index outside the built views is ignored. Otherwise currentTab is stored first, since the
// toggle's handler compares against it, then one view is left active.
void SongListSceneController::SelectTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(viewSongList.size())) return;
  currentTab = tab;
  for (int t = 0; t < static_cast<int>(viewSongList.size()); ++t) {
    viewSongList[static_cast<std::size_t>(t)]->gameObject().SetActive(t == tab);
  }
  // After a click the toggle is already on. This is for the arrow keys, which change the tab
  // without touching it.
  if (!tabs[static_cast<std::size_t>(tab)]->isOn()) tabs[static_cast<std::size_t>(tab)]->Set(true);
}

void SongListSceneController::SetFilter(const std::string& text) {
  for (SongListView* view : viewSongList) {
    view->filter = text;
    // The selection is an index into the old results and would point at another song in the new
    // ones. Hidden tabs only store the filter here and apply it when they are next enabled.
    view->selected = -1;
    if (view->gameObject().activeSelf()) view->UpdateSongsList();
  }
}

void SongListSceneController::OnSongClicked(const SongListView::SongPtr& song) {
  host::Log::Info("Song clicked " + (song ? song->urlAudioFile : std::string()));
}

void SongListSceneController::SoundEffectTab() {
  SceneManager* manager = SceneManager::Instance();
  manager->providers.menuSound().PlayTabChange();
}

Scenes SongListSceneController::PreviousScene() {
  return SceneManager::Instance()->BeforeScene;
}

void SongListSceneController::OnShown() {
  SceneManager* manager = SceneManager::Instance();
  lastTrigger = PreviousScene() == Scenes::HomeUI ? "showtoleft" : "showtoright";
  CheckShowRatePopup();
  // Guards against a second subscription if the screen is shown twice without being hidden
  // between. OnHidden removes the handler by its stored id and clears the flag.
  if (!listening_) {
    sceneChange_ = manager->onSceneChange.Add([this](Scenes s) { OnSceneChange(s); });
    listening_ = true;
  }
  for (SongListView* view : viewSongList) {
    // Starting a song clears this flag on its view, so without the reset here the list would
    // ignore clicks after the player returns from a run.
    view->shouldProcessSongItemClick = true;
    if (view->gameObject().activeSelf()) view->UpdateSongsList();
  }
  favorites->UpdateNotifications();
  details->Refresh();
}

void SongListSceneController::OnHidden() {
  // The manager may already be gone when the screen is hidden during shutdown, and Instance() is
  // not called in that case.
  if (listening_ && SceneManager::HasInstance()) {
    SceneManager::Instance()->onSceneChange.Remove(sceneChange_);
  }
  listening_ = false;
  search->Blur();
}

void SongListSceneController::OnSceneChange(Scenes scene) {
  lastTrigger = scene == Scenes::HomeUI ? "hidetoright" : "hidetoleft";
}

// Counts the different songs finished since this controller was built and prompts at set counts.
// With nothing stored and no login, the second song brings the login prompt and the third the
// rating prompt. Both stored settings are read once at the top, so writes made below do not affect
// the same call.
void SongListSceneController::CheckShowRatePopup() {
  SceneManager* manager = SceneManager::Instance();
  if (PreviousScene() != Scenes::ResultUI) return;
  const std::string rating = host::Settings::GetString("rating", "");
  const std::string login = host::Settings::GetString("loginFbPopup", "");
  if (rating == "CLOSED" && !login.empty()) return;
  // The placeholder entry gives a player who postponed rating a head start of one: the limit of
  // more than five entries is then met by the fifth different song instead of the sixth.
  if (songsPlayed.empty() && rating == "LATER") songsPlayed.emplace_back("dv007");
  const auto song = GlobalService::Instance()->CurrentSongPlay();
  const std::string id = song ? std::to_string(song->id) : std::string();
  // Playing the same song again adds nothing to the count, and no prompt is considered for it.
  if (std::find(songsPlayed.begin(), songsPlayed.end(), id) != songsPlayed.end()) return;
  songsPlayed.push_back(id);
  if (login.empty() && !PlayerDataService::Instance().IsLoginedFacebook() &&
      songsPlayed.size() > 1) {
    host::Settings::SetString("loginFbPopup", "loginFbPopup");
    host::Settings::Save();
    manager->OpenPopup(Scenes::LoginMessagePopup);
  }
  if (rating.empty() && songsPlayed.size() > 2) {
    manager->OpenPopup(Scenes::RateMessagePopup);
  } else if (rating == "LATER" && songsPlayed.size() > 5) {
    manager->OpenPopup(Scenes::RateMessagePopup);
    host::Settings::SetString("rating", "CLOSED");
    host::Settings::Save();
  }
}

bool SongListSceneController::HasKeys() const {
  return host::SceneStack::HasInstance() && host::SceneStack::Instance().Top() == this;
}

void SongListSceneController::OnKeyBack() {
  if (search->focused()) {
    search->Blur();
    return;
  }
  SceneManager::Instance()->OpenScene(Scenes::HomeUI, {}, true);
}

// The panel shows the selected song, the first one when the selection is -1 or out of range, and
// null for an empty list. Songs are compared by pointer, so the panel is redrawn only when the
// shared record changes.
void SongListSceneController::FollowChosenSong() {
  const SongListView* view = CurrentView();
  SongListView::SongPtr song;
  if (view != nullptr && !view->datasong.empty()) {
    const int i = view->selected;
    song = view->datasong[static_cast<std::size_t>(
        i >= 0 && i < static_cast<int>(view->datasong.size()) ? i : 0)];
  }
  if (song != details->song()) details->Show(song);
}

void SongListSceneController::Update() {
  // Runs before the key check, so the panel keeps following the list even while another scene on
  // top of the stack has the keys. It is skipped when the panel's side area is switched off.
  if (details->gameObject().parent()->activeSelf()) FollowChosenSong();
  if (!HasKeys()) return;
  using host::Input;
  using host::Key;
  SongListView* view = CurrentView();
  if (search->focused()) {
    // Down leaves the box for the first song found.
    if (Input::GetKeyDown(Key::Down) && view != nullptr) {
      // Clearing the selection first makes MoveSelection(1) land on row 0 whatever was chosen
      // before. The return below keeps typed letters and spaces from acting as shortcuts.
      search->Blur();
      view->selected = -1;
      view->MoveSelection(1);
    }
    return;
  }
  const int count = static_cast<int>(viewSongList.size());
  // Left and Right walk the category tabs; Tab is the main menu's (to the next screen).
  if (Input::GetKeyDown(Key::Right)) {
    SoundEffectTab();
    SelectTab((currentTab + 1) % count);
  } else if (Input::GetKeyDown(Key::Left)) {
    SoundEffectTab();
    // Adding count before the modulo keeps the value from going negative: from tab 0 of 5, (0 + 5
    // - 1) % 5 gives 4, the last tab.
    SelectTab((currentTab + count - 1) % count);
  }
  // Fetched again because Left or Right may just have changed the tab, and the keys below must act
  // on the view now showing.
  view = CurrentView();
  if (view == nullptr) return;
  if (Input::GetKeyDown(Key::Down)) view->MoveSelection(1);
  if (Input::GetKeyDown(Key::Up)) {
    // Up from the first row, or with nothing selected, moves into the search box, the reverse of
    // Down leaving it.
    if (view->selected <= 0) {
      view->ClearSelection();
      search->Focus();
    } else {
      view->MoveSelection(-1);
    }
  }
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) view->ActivateSelection();
  // F marks the chosen song as a favourite (or takes the mark away), as its heart does.
  if (Input::GetKeyDown(Key::F)) view->ToggleSelectedFavourite();
}
