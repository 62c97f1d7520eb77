// The profile pop-up.
#include "results/ProfilePopup.hpp"

#include <algorithm>
#include <string>

#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/Scenes.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "results/ResultServices.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

host::SceneController* ProfilePopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ProfilePopup>();
  Shade(root);
  auto* card = Rounded(&root, "Card", {0, 0}, {480, 600}, kCard, 30);
  host::GameObject* p = &card->gameObject();
  c->closeButton = LabelledButton(p, "Close", "X", {200, 260}, {56, 56}, kGrey, 28);
  c->closeButton->onClick.Add([] { host::SceneStack::Instance().Close(); });
  auto* block = host::ui::Create<host::Widget>(p, "Profile");
  block->size = {440, 200};
  block->gameObject().localPosition = {0, 150, 0};
  c->profileBlock = block;
  host::GameObject* b = &block->gameObject();
  Rounded(b, "Avatar", {0, 40}, {110, 110}, kGrey, 55);
  c->nameLabel = Caption(b, "Name", "res_guest", {0, -40}, 32, {400, 44});
  c->rankLabel = Text(b, "Rank", "...", {0, -80}, 24, {400, 34}, kSoftInk);
  c->levelLabel = Text(p, "Level", "", {0, -10}, 34, {300, 46});
  auto* bar = host::ui::Create<host::ProgressBar>(p, "ExpBar");
  bar->size = {360, 18};
  bar->gameObject().localPosition = {0, -55, 0};
  c->expBar = bar;
  c->expLabel = Text(p, "Exp", "", {0, -85}, 22, {360, 30}, kSoftInk);
  Rounded(p, "CrownIcon", {-120, -145}, {44, 34}, kGold, 8);
  c->crownLabel = Text(p, "Crowns", "0", {-60, -145}, 30, {80, 40});
  Rounded(p, "StarIcon", {60, -145}, {40, 40}, kGold, 20);
  c->starLabel = Text(p, "Stars", "0", {120, -145}, 30, {80, 40});
  c->loginButton = KeyedButton(p, "Login", "res_login", {0, -235}, {240, 64}, kBlue, 28);
  c->loginButton->onClick.Add([c] { c->LoginFacebook(); });
  auto* wait = Text(p, "Waiting", "...", {0, -235}, 36, {240, 64}, kSoftInk);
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
  if (record == nullptr) {
    host::SceneStack::Instance().Close(true);
    return;
  }
  ResultServices& hooks = ResultServices::Instance();
  if (service.IsLoginedFacebook()) {
    profileBlock->gameObject().SetActive(true);
    loginButton->gameObject().SetActive(false);
    // The avatar is the ranking owner's download (the social network's picture of facebook_id).
    nameLabel->SetData(record->facebook_name);
    const std::optional<std::int32_t> rank = hooks.Call(
        "the ranking service (index_me)", hooks.globalRankIndexMe, std::optional<std::int32_t>());
    rankLabel->SetText(rank ? std::to_string(*rank) : "...");
    hooks.Run("the ranking service (global ranking 1-50)", hooks.requestGlobalRanking,
              std::function<void()>([this] {
                const ResultServices& h = ResultServices::Instance();
                if (!h.globalRankIndexMe) return;
                const std::optional<std::int32_t> r = h.globalRankIndexMe();
                rankLabel->SetText(r ? std::to_string(*r) : "...");
              }));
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
  if (record->level == 1 && record->exp_next_level == 0 && need != 0) {
    record->ExpNextLevel(need);
  }
  const float fill = need > 0 ? std::max(0.0f, 1.0f - static_cast<float>(record->exp_next_level) /
                                                          static_cast<float>(need))
                              : 0.0f;
  expBar->SetValue(std::min(fill, 1.0f));
  const std::int32_t gained = std::max(0, need - record->exp_next_level);
  if (gained >= need && need > 0) {
    expLabel->SetKey("207");
  } else {
    expLabel->SetText(std::to_string(gained) + "/" + std::to_string(need));
  }
}

void ProfilePopup::LoginFacebook() {
  ResultServices& hooks = ResultServices::Instance();
  hooks.Run("the social login (GlobalService.LoginFacebook)", hooks.loginFacebook);
  loginButton->gameObject().SetActive(false);
  waiting->gameObject().SetActive(true);
}

void ProfilePopup::OnFBLoginFailed(const Message& /*m*/) {
  loginButton->gameObject().SetActive(true);
  waiting->gameObject().SetActive(false);
}

void ProfilePopup::OnLoggedinStatusChanged(const Message& /*m*/) {
  profileBlock->gameObject().SetActive(true);
  waiting->gameObject().SetActive(false);
  LoadInfo();
}
