// The overall leaderboard's layout, toggles and rows.
#include "onlineui/LeaderBoardAvatar.hpp"

#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "onlineui/OnlineUiKit.hpp"
#include "player/PlayerDataService.hpp"

namespace {

using onlineui::Box;
using onlineui::Pill;
using onlineui::Text;

// Shows the overall leaderboard with two tabs, friends and global, that share one set of rows.
// Friends are read at once from LevelRankingService, while the global ranking comes through a
// callback that may find the other tab open or the screen gone. friendsShown remembers the tab,
// and globalIsFinish allows one global request at a time. Bus messages are listened to only while
// the screen is shown. Each tab clears the rows before it fills them.
constexpr host::Color kOff{0.35f, 0.36f, 0.50f, 1};

}  // namespace

host::SceneController* LeaderBoardAvatar::Build(host::GameObject& root) {
  auto* c = root.AddComponent<LeaderBoardAvatar>();
  host::GameObject* p = onlineui::Page(root);
  onlineui::Caption(p, "Title", "ol_leaderboard", {0, 420}, 38, {520, 54})->color = onlineui::kGold;
  auto* friends =
      onlineui::KeyPill(p, "FriendsToggle", "ol_tab_friends", {-110, 356}, {200, 52}, kOff);
  // Capturing c is enough here: the buttons are built under the same root that holds the
  // controller.
  friends->onClick.Add([c] { c->ShowFriends(); });
  auto* global = onlineui::KeyPill(p, "GlobalToggle", "ol_tab_global", {110, 356}, {200, 52});
  global->onClick.Add([c] { c->ShowGlobal(); });
  onlineui::Caption(p, "CrownsHead", "ol_crowns_head", {110, 300}, 16, {90, 24})->color =
      onlineui::kDim;
  onlineui::Caption(p, "StarsHead", "ol_stars_head", {200, 300}, 16, {90, 24})->color =
      onlineui::kDim;
  // Rows are 60 high on a step of 66, leaving 6 between them. Their crown and star labels use the
  // same x, 110 and 200, as the two heads above.
  float y = 250;
  for (int i = 0; i < kRows; ++i) {
    Row row;
    auto* panel = Box(p, ("Row" + std::to_string(i)).c_str(), {0, y}, {500, 60});
    panel->SetRounded(onlineui::kPanel, 16);
    row.object = &panel->gameObject();
    row.medal = Box(row.object, "Medal", {-210, 0}, {42, 42});
    row.rank = Text(row.object, "Rank", "", {-210, 0}, 21, {42, 42});
    row.name = Text(row.object, "Name", "", {-40, 0}, 23, {260, 40});
    row.name->align = host::HAlign::Left;
    row.crowns = Text(row.object, "Crowns", "", {110, 0}, 23, {90, 40});
    row.crowns->color = onlineui::kGold;
    row.stars = Text(row.object, "Stars", "", {200, 0}, 23, {90, 40});
    row.object->SetActive(false);
    c->rows.push_back(row);
    y -= 66;
  }
  c->loading = &onlineui::Caption(p, "Loading", "ol_loading", {0, 0}, 26)->gameObject();
  c->message = Text(p, "Message", "", {0, -40}, 24);
  auto* prompt = Box(p, "LoginPrompt", {0, 0}, {460, 160});
  prompt->SetRounded(onlineui::kPanel, 24);
  c->loginPrompt = &prompt->gameObject();
  onlineui::Caption(c->loginPrompt, "LoginText", "ol_login_friends", {0, 30}, 22, {420, 40});
  auto* login = onlineui::KeyPill(c->loginPrompt, "LoginButton", "ol_login", {0, -36}, {200, 52});
  login->onClick.Add([c] { c->OnLoginClicked(); });
  // Hidden from the start; only ShowFriends brings it up, when the player has no facebook id.
  c->loginPrompt->SetActive(false);
  auto* back = onlineui::KeyPill(p, "Close", "ol_close", {0, -430}, {220, 60}, kOff);
  back->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::HomeUI); });
  c->backButton = back;  // Escape leaves the same way
  return c;
}

void LeaderBoardAvatar::OnShown() {
  // Subscribes before drawing, so that a sync finishing from here on is not missed.
  Listen(true);
  RunToggle();
}

void LeaderBoardAvatar::OnHidden() {
  Listen(false);
}

void LeaderBoardAvatar::OnDestroy() {
  // Covers a screen destroyed without being hidden first. After OnHidden it does nothing, since
  // listening_ is already false.
  Listen(false);
}

void LeaderBoardAvatar::Listen(bool on) {
  // Repeating the current state is ignored, which prevents a double subscription. If the bus is
  // already gone, as may happen at shutdown, there is nothing to unsubscribe from and only the
  // flag is cleared.
  if (on == listening_ || !MessageBus::HasInstance()) {
    if (!on) listening_ = false;
    return;
  }
  MessageBus* bus = MessageBus::Instance();
  if (on) {
    bus->Subscribe(MessageBusType::FinishSyncLevelRanking, synced_);
    bus->Subscribe(MessageBusType::FacebookLoginFailed, loginFailed_);
  } else {
    // Takes the same two handler members that were subscribed, so these must stay unchanged while
    // listening.
    bus->Unsubscribe(MessageBusType::FinishSyncLevelRanking, synced_);
    bus->Unsubscribe(MessageBusType::FacebookLoginFailed, loginFailed_);
  }
  listening_ = on;
}

void LeaderBoardAvatar::RunToggle() {
  // While syncdata is false neither tab is drawn. OnLoginClicked clears it, which keeps the
  // loading caption on the screen during a login.
  if (!syncdata) return;
  if (friendsShown) {
    ShowFriends();
  } else {
    ShowGlobal();
  }
}

void LeaderBoardAvatar::OnLoginClicked() {
  host::Log::Info("Log in facebook in golobal leaderboard");
  // The callback's result is ignored here; a failed login is listened for as FacebookLoginFailed
  // on the bus.
  GlobalService::Instance()->LoginParseWithFacebook([](bool) {});
  loading->SetActive(true);
  loginPrompt->SetActive(false);
  syncdata = false;
}

void LeaderBoardAvatar::ClearRows() {
  // Also empties the message and hides the prompt, so nothing from one tab remains under the
  // other. The loading caption is left to the caller.
  for (Row& row : rows) row.object->SetActive(false);
  message->SetText("");
  loginPrompt->SetActive(false);
}

void LeaderBoardAvatar::ShowFriends() {
  friendsShown = true;
  ClearRows();
  // A global request may still be running; its caption has no place on this tab.
  loading->SetActive(false);
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  // Missing player data is treated like a player who is not logged in: the prompt replaces the
  // list.
  if (player == nullptr || player->facebook_id.empty()) {
    loginPrompt->SetActive(true);
    return;
  }
  const auto list = LevelRankingService::Instance().GetDescFriendList();
  // Stops at the shorter of the two: with 3 friends only the first 3 rows show, and ClearRows has
  // already hidden the others.
  for (std::size_t i = 0; i < rows.size() && i < list.size(); ++i) {
    Row& row = rows[i];
    row.object->SetActive(true);
    row.rank->SetText(std::to_string(i + 1));
    // Indexes 0 to 2, ranks 1 to 3, have a medal colour; the test also keeps the index within
    // those three. Later ranks get a transparent one.
    row.medal->SetRounded(i < 3 ? host::UiKit::kMedals[i] : host::Color{0, 0, 0, 0}, 21);
    row.name->SetData(list[i].name.empty() ? host::Localization::Instance().Get("ol_unknown")
                                           : list[i].name);
    row.crowns->SetText(std::to_string(list[i].totalCrown));
    row.stars->SetText(std::to_string(list[i].totalStar));
  }
}

void LeaderBoardAvatar::ShowGlobal() {
  friendsShown = false;
  ClearRows();
  // A request is already on its way. Its answer fills the rows if this tab is still chosen, so a
  // second one is not sent.
  if (!globalIsFinish) return;
  // Cleared before the call, so it would be right even if the callback ran at once; clearing it
  // afterwards could then block later requests for good.
  globalIsFinish = false;
  loading->SetActive(true);
  std::weak_ptr<int> alive = alive_;
  LevelRankingService::Instance().GetGlobalRankingData(
      false, 50, 0, [this, alive](const GlobalRankingData* data) {
        if (alive.expired()) return;
        // Reads data into the labels before the refresh below is requested, so the rows don't
        // depend on what that does to the ranking.
        FillGlobal(data);
        // Fresh data for the next opening; nobody waits for it.
        LevelRankingService::Instance().GetGlobalRankingData(true, 50, 0, nullptr);
        // Set after a failed answer too, so choosing the tab again sends a new request.
        globalIsFinish = true;
      });
}

void LeaderBoardAvatar::FillGlobal(const GlobalRankingData* data) {
  loading->SetActive(false);
  // The player changed to friends while waiting, and the rows now belong to that list. The answer
  // is dropped; coming back to the global tab asks again.
  if (friendsShown) return;
  if (data == nullptr) {
    host::Log::Error("GetGlobalRankingData data null");
    message->SetText(onlineui::Localised("127", "The ranking could not be loaded."));
    return;
  }
  // An answer without players is reported as a problem, with a text of its own, not shown as an
  // empty board.
  if (data->data.empty()) {
    message->SetText(onlineui::Localised("126", "Something went wrong. Please try again."));
    return;
  }
  for (std::size_t i = 0; i < rows.size() && i < data->data.size(); ++i) {
    const GlobalRankingPlayer& player = data->data[i];
    Row& row = rows[i];
    row.object->SetActive(true);
    // The rank is the position in the received list, not the player's total_ranking field.
    row.rank->SetText(std::to_string(i + 1));
    row.medal->SetRounded(i < 3 ? host::UiKit::kMedals[i] : host::Color{0, 0, 0, 0}, 21);
    // Dark digits are for the medal, the normal ink for the bare panel. Both cases are set because
    // a reused row keeps its last colour.
    row.rank->color = i < 3 ? host::Color{0.15f, 0.10f, 0.05f, 1} : onlineui::kInk;
    row.name->SetData(player.user_name.empty() ? host::Localization::Instance().Get("ol_unknown")
                                               : player.user_name);
    row.crowns->SetText(std::to_string(player.total_crown));
    row.stars->SetText(std::to_string(player.total_star));
  }
}
