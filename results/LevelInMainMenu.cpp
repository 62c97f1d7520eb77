// The main menu's level widget.
#include "results/LevelInMainMenu.hpp"

#include <string>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

namespace {
// Draws the player's level and a bar of the progress to the next one, and plays a short shrinking
// effect on request. RefeshLevelBar reads the player record and runs from Build, from OnEnable and
// on the two bus messages that Listen subscribes to. playEccfecLevelUp only shows the effect and
// sets its timer; Update runs the timer down and hides the effect again.
constexpr float kEffectSeconds = 1.2f;
}

LevelInMainMenu* LevelInMainMenu::Build(host::GameObject* parent, float x, float y) {
  // The main menu is built before (and without) the result screens: the texts come along.
  ResultTexts::Install();
  auto* frame = host::ui::Create<host::Widget>(parent, "LevelInMainMenu");
  frame->size = {220, 64};
  host::GameObject* root = &frame->gameObject();
  root->localPosition = {x, y, 0};
  auto* face = Kit::Rounded(root, "Face", {0, 0}, {220, 64}, {0.18f, 0.20f, 0.32f, 0.9f}, 32);
  host::GameObject* f = &face->gameObject();
  auto* effect = Kit::Rounded(f, "LevelUpEffect", {-78, 0}, {64, 64}, kGold, 32);
  auto* badge = Kit::Rounded(f, "Badge", {-78, 0}, {54, 54}, kBlue, 27);
  host::Label* level =
      Kit::Text(&badge->gameObject(), "Level", "1", {0, 0}, 26, {50, 50}, host::Color::White());
  auto* bar = host::ui::Create<host::ProgressBar>(f, "Bar");
  bar->size = {130, 14};
  bar->gameObject().localPosition = {28, -8, 0};
  Kit::Key(f, "Caption", "res_level", {28, 14}, 18, {130, 24}, host::Color::White());
  host::Button* profile = badge->gameObject().AddComponent<host::Button>();
  host::Button* board = face->gameObject().AddComponent<host::Button>();
  auto* w = root->AddComponent<LevelInMainMenu>();
  w->levelLabel = level;
  w->levelBar = bar;
  w->levelUpEffect = effect;
  w->profileButton = profile;
  w->leaderboardButton = board;
  effect->gameObject().SetActive(false);
  profile->onClick.Add([w] { w->OpenProfile(); });
  board->onClick.Add([w] { w->OpenLeaderBoard(); });
  // An OnEnable during AddComponent stops at the null levelLabel, so the first subscription and
  // fill are made here, once all pointers are set.
  w->Listen(true);
  w->RefeshLevelBar();
  return w;
}

void LevelInMainMenu::OnEnable() {
  if (levelLabel == nullptr) return;
  Listen(true);
  RefeshLevelBar();
}

void LevelInMainMenu::OnDisable() {
  Listen(false);
}

// One flag covers both message types, so they are subscribed and unsubscribed together and never
// twice.
void LevelInMainMenu::Listen(bool on) {
  if (on == listening_ || !MessageBus::HasInstance()) {
    if (!on) listening_ = false;
    return;
  }
  for (MessageBusType type : {MessageBusType::UserLevelChanged, MessageBusType::UserDataChanged}) {
    if (on) {
      MessageBus::Instance()->Subscribe(type, levelChanged_);
    } else {
      MessageBus::Instance()->Unsubscribe(type, levelChanged_);
    }
  }
  listening_ = on;
}

void LevelInMainMenu::RefeshLevelBar() {
  PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
  // Without a player record the label and bar keep what they last showed.
  if (record == nullptr) return;
  levelLabel->SetText(std::to_string(record->level));
  const std::int32_t need = UserLevel::NeedForLevel(record->level);
  // exp_next_level holds the experience still missing, not the amount earned. At level 1 a 0 is
  // taken as a count-down not yet started; left so, the bar would read as full.
  if (record->level == 1 && record->exp_next_level == 0 && need > 0) {
    record->ExpNextLevel(need);  // the count-down starts (marks raised; saved with the next save)
  }
  // With 100 needed and 25 still missing the bar stands at 0.75. A need of 0 gives an empty bar
  // and avoids the division.
  levelBar->SetValue(need > 0 ? 1.0f - static_cast<float>(record->exp_next_level) /
                                           static_cast<float>(need)
                              : 0.0f);
}

void LevelInMainMenu::playEccfecLevelUp(std::int32_t level) {
  levelLabel->SetText(std::to_string(level));
  // Switched off first, so an effect still showing from an earlier level is enabled anew.
  levelUpEffect->gameObject().SetActive(false);
  levelUpEffect->gameObject().SetActive(true);
  effectLeft_ = kEffectSeconds;
}

void LevelInMainMenu::Update() {
  if (effectLeft_ <= 0.0f) return;
  effectLeft_ -= host::Engine::Get().clock().deltaTime();
  // The scale falls from 1.3 towards 1.0 as time runs out: with 0.6 s of 1.2 s left it is 1.15.
  const float s = 1.0f + 0.3f * (effectLeft_ / kEffectSeconds);
  levelUpEffect->gameObject().localScale = {s, s, 1.0f};
  if (effectLeft_ <= 0.0f) levelUpEffect->gameObject().SetActive(false);
}

void LevelInMainMenu::OpenLeaderBoard() {
  SceneManager::Instance()->OpenScene(Scenes::LeaderBoardAvatar);
}

void LevelInMainMenu::OpenProfile() {
  SceneManager::Instance()->OpenPopup(Scenes::ProfilePopup);
}
