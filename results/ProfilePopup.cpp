// The profile pop-up.
#include "results/ProfilePopup.hpp"

#include <algorithm>
#include <string>

#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

// Shows the player's progress and lets a guest log in. LoadInfo fills the card from the player
// record, on each showing and again after a login. LoginFacebook swaps the button for the waiting
// dots, and one of two bus messages ends the wait: a failure brings the button back, a finished
// login reloads the card. Listen limits those subscriptions to the time the pop-up is shown.
host::SceneController* ProfilePopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ProfilePopup>();
  const Kit::PopupCard frame = Kit::Card(root, {480, 600}, kCard, 30);
  host::GameObject* p = frame.body;
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([] { host::SceneStack::Instance().Close(); });
  auto* block = host::ui::Create<host::Widget>(p, "Profile");
  block->size = {440, 200};
  block->gameObject().localPosition = {0, 150, 0};
  c->profileBlock = block;
  host::GameObject* b = &block->gameObject();
  Kit::Rounded(b, "Avatar", {0, 40}, {110, 110}, kGrey, 55);
  c->nameLabel = Kit::Key(b, "Name", "res_guest", {0, -40}, 32, {400, 44}, kInk);
  c->rankLabel = Kit::Text(b, "Rank", "...", {0, -80}, 24, {400, 34}, kSoftInk);
  c->levelLabel = Kit::Text(p, "Level", "", {0, -10}, 34, {300, 46}, kInk);
  auto* bar = host::ui::Create<host::ProgressBar>(p, "ExpBar");
  bar->size = {360, 18};
  bar->gameObject().localPosition = {0, -55, 0};
  c->expBar = bar;
  c->expLabel = Kit::Text(p, "Exp", "", {0, -85}, 22, {360, 30}, kSoftInk);
  Kit::IconSprite(p, "CrownIcon", host::Icon::Crown, {-120, -145}, 48, kGold);
  c->crownLabel = Kit::Text(p, "Crowns", "0", {-60, -145}, 30, {80, 40}, kInk);
  Kit::IconSprite(p, "StarIcon", host::Icon::Star, {60, -145}, 44, kGold);
  c->starLabel = Kit::Text(p, "Stars", "0", {120, -145}, 30, {80, 40}, kInk);
  c->loginButton =
      Kit::Pill(p, "Login", "res_login", {0, -235}, {240, 64}, kBlue, true, nullptr, 28);
  c->loginButton->onClick.Add([c] { c->LoginFacebook(); });
  // Lies on the same spot as the login button; the two take turns, so it starts hidden.
  auto* wait = Kit::Text(p, "Waiting", "...", {0, -235}, 36, {240, 64}, kSoftInk);
  c->waiting = wait;
  wait->gameObject().SetActive(false);
  return c;
}

void ProfilePopup::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::ProfilePopup), host::SceneKind::Popup,
                                        ProfilePopup::Build);
}

void ProfilePopup::OnShown() {
  Listen(true);
  LoadInfo();
}

void ProfilePopup::OnHidden() {
  Listen(false);
}

void ProfilePopup::OnDestroy() {
  Listen(false);
}

// OnHidden and OnDestroy both ask for false; listening_ turns the second call into a no-op and
// also prevents a double subscription. When the bus is already gone only the flag is cleared. The
// handlers are members so that Unsubscribe is given the same objects as Subscribe.
void ProfilePopup::Listen(bool on) {
  if (on == listening_ || !MessageBus::HasInstance()) {
    if (!on) listening_ = false;
    return;
  }
  MessageBus* bus = MessageBus::Instance();
  if (on) {
    bus->Subscribe(MessageBusType::FacebookLoginFailed, failed_);
    bus->Subscribe(MessageBusType::FinishGetInfoFacebook, changed_);
  } else {
    bus->Unsubscribe(MessageBusType::FacebookLoginFailed, failed_);
    bus->Unsubscribe(MessageBusType::FinishGetInfoFacebook, changed_);
  }
  listening_ = on;
}

void ProfilePopup::LoadInfo() {
  PlayerDataService& service = PlayerDataService::Instance();
  PlayerDataModel* record = service.GetPlayerData();
  // Nothing can be shown without a record, so the pop-up closes itself before any label is
  // touched.
  if (record == nullptr) {
    host::SceneStack::Instance().Close(true);
    return;
  }
  GameServerProvider& server = SceneManager::Instance()->providers.gameServer();
  if (service.IsLoginedFacebook()) {
    profileBlock->gameObject().SetActive(true);
    loginButton->gameObject().SetActive(false);
    // The avatar is the ranking owner's download (the social network's picture of facebook_id).
    nameLabel->SetData(record->facebook_name);
    // The rank known now is shown at once, or dots when there is none; the request's callback then
    // reads it again.
    const std::optional<std::int32_t> rank = server.GlobalRankIndexMe();
    rankLabel->SetText(rank ? std::to_string(*rank) : "...");
    server.RequestGlobalRanking([this] {
      if (!SceneManager::HasInstance()) return;
      const std::optional<std::int32_t> r =
          SceneManager::Instance()->providers.gameServer().GlobalRankIndexMe();
      rankLabel->SetText(r ? std::to_string(*r) : "...");
    });
  } else {
    profileBlock->gameObject().SetActive(true);
    loginButton->gameObject().SetActive(true);
    rankLabel->SetText("...");
    nameLabel->SetKey("res_guest");
  }
  crownLabel->SetText(std::to_string(record->GetTotalCrown()));
  starLabel->SetText(std::to_string(record->GetTotalStar()));
  levelLabel->SetText(ResultTexts::Filled("res_lv", {{"n", record->level}}));
  const std::int32_t need = UserLevel::NeedForLevel(record->level);
  // exp_next_level is the experience still missing, so a level 1 record holding 0 there would read
  // as a full bar. Setting it to the whole need makes the bar start empty.
  if (record->level == 1 && record->exp_next_level == 0 && need != 0) {
    record->ExpNextLevel(need);
  }
  // With 200 needed and 50 missing the bar stands at 1 - 50/200 = 0.75 and the text below reads
  // 150/200. A need of 0 skips the division and leaves the bar empty.
  const float fill = need > 0 ? std::max(0.0f, 1.0f - static_cast<float>(record->exp_next_level) /
                                                          static_cast<float>(need))
                              : 0.0f;
  expBar->SetValue(std::min(fill, 1.0f));
  const std::int32_t gained = std::max(0, need - record->exp_next_level);
  // True once no experience is missing any more; a need of 0 goes to the fraction instead.
  if (gained >= need && need > 0) {
    expLabel->SetKey("207");
  } else {
    expLabel->SetText(std::to_string(gained) + "/" + std::to_string(need));
  }
}

void ProfilePopup::LoginFacebook() {
  SceneManager::Instance()->providers.social().LoginFacebook();
  loginButton->gameObject().SetActive(false);
  waiting->gameObject().SetActive(true);
}

void ProfilePopup::OnFBLoginFailed(const Message& /*m*/) {
  loginButton->gameObject().SetActive(true);
  waiting->gameObject().SetActive(false);
}

void ProfilePopup::OnLoggedinStatusChanged(const Message& /*m*/) {
  // The dots go first; LoadInfo then decides from the login state whether the button is shown.
  profileBlock->gameObject().SetActive(true);
  waiting->gameObject().SetActive(false);
  LoadInfo();
}
