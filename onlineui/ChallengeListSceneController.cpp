// The challenge screen's layout and its showing.
#include "onlineui/ChallengeListSceneController.hpp"

#include "host/core/GameObject.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "onlineui/ChallengeItemView.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/OnlineUiKit.hpp"
#include "startup/ConfigManager.hpp"

namespace {

using onlineui::Box;
using onlineui::Pill;
using onlineui::Text;

// Builds the challenge screen from a table of three modes and refreshes it at every showing. Build
// makes one panel per table entry, attaches a ChallengeItemView to it and lists that item in
// ChallengeListView, which later writes the scores into its labels. The buttons call the item,
// which does the actual opening. OnShown then decides on the online button and starts the list's
// loading, so Build must have filled the list by then.
struct ModeRow {
  // Becomes the row object's name, which ChallengeItemView::Name() returns as the key for scores
  // and leaderboard. Changing it changes what is looked up, not just a label.
  const char* name;
  // A localisation key, not the shown text. DailyLeaderBoardPopup forms the same key as "ol_" plus
  // the row's name, so the two should stay in step.
  const char* title;
  BtnFunc mode;
  // The type ChallengeItemView looks up in the song catalogue; without a matching song the play
  // button only logs a warning.
  const char* typeSong;
  host::Color tint;
};

constexpr ModeRow kRows[] = {
    {"beginner",
     "ol_beginner",
     BtnFunc::Challenge_begginer,
     "CHALLENGE_BEGINNER",
     {0.30f, 0.80f, 0.55f, 1}},
    {"skilled",
     "ol_skilled",
     BtnFunc::Challenge_skilled,
     "CHALLENGE_SKILLED",
     {0.25f, 0.60f, 0.95f, 1}},
    {"master",
     "ol_master",
     BtnFunc::Challenge_master,
     "CHALLENGE_MASTER",
     {0.90f, 0.40f, 0.45f, 1}},
};

// The page is drawn at two thirds of its size: a button's words are set larger to stay
// readable in a short window.
void LargerWords(host::Button* button) {
  // Relies on the button keeping its text in a child named "Label"; a button without one is left
  // as it is. At the page's scale of about 0.68, size 26 is drawn at roughly 18.
  if (host::GameObject* label = button->gameObject().FindChild("Label")) {
    if (auto* text = label->GetComponent<host::Label>()) text->fontSize = 26;
  }
}

}  // namespace

host::SceneController* ChallengeListSceneController::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ChallengeListSceneController>();
  host::GameObject* p = onlineui::Page(root);
  // This screen keeps the main menu's bars and the banner on the bar: the page is fitted into
  // the space between them (124 at the top, 100 + 84 at the bottom of 960), so its rows and its
  // Back stay in reach.
  constexpr float kFree = 960.0f - 124.0f - 100.0f - 84.0f;
  // kFree is 960 - 124 - 100 - 84 = 652, so the page shrinks to 652 / 960, about 0.68, equally in
  // width and height to keep its proportions.
  p->localScale = {kFree / 960.0f, kFree / 960.0f, 1.0f};
  // The bottom bars take 184 and the top one 124, so the middle of the free space lies (184 - 124)
  // / 2 = 30 above the screen's middle.
  p->GetComponent<host::Widget>()->AnchorPoint({0.5f, 0.5f}, {0, (100.0f + 84.0f - 124.0f) / 2});
  auto* title = onlineui::Caption(p, "Title", "ol_challenges", {0, 420}, 40, {520, 56});
  title->color = onlineui::kGold;
  onlineui::Caption(p, "Subtitle", "ol_subtitle", {0, 372}, 24)->color = onlineui::kDim;

  c->list = p->AddComponent<ChallengeListView>();
  // Row centres fall at 230, -10 and -250. Panels are 220 high on a step of 240, which leaves 20
  // between them, and the last one ends at -360, above the bottom buttons that begin at -390.
  float y = 230;
  for (const ModeRow& spec : kRows) {
    auto* panel = Box(p, spec.name, {0, y}, {500, 220});
    panel->SetRounded(onlineui::kPanel, 24);
    host::GameObject* row = &panel->gameObject();
    auto* item = row->AddComponent<ChallengeItemView>();
    item->itemMode = spec.mode;
    item->typeSong = spec.typeSong;
    item->background = panel;
    auto* band = Box(row, "Band", {-238, 0}, {14, 190});
    band->SetRounded(spec.tint, 7);
    auto* name = onlineui::Caption(row, "Mode", spec.title, {-60, 72}, 30, {340, 40});
    name->align = host::HAlign::Left;
    name->color = spec.tint;
    auto* worldCaption =
        onlineui::Caption(row, "WorldCaption", "ol_world_best", {-90, 26}, 22, {280, 28});
    worldCaption->align = host::HAlign::Left;
    worldCaption->color = onlineui::kDim;
    item->worldBest = Text(row, "WorldBest", "", {-90, -6}, 26, {280, 34});
    item->worldBest->align = host::HAlign::Left;
    auto* mineCaption =
        onlineui::Caption(row, "YouCaption", "ol_your_best", {-90, -44}, 22, {280, 28});
    mineCaption->align = host::HAlign::Left;
    mineCaption->color = onlineui::kDim;
    item->youBest = Text(row, "YouBest", "", {-90, -76}, 26, {280, 34});
    item->youBest->align = host::HAlign::Left;
    auto* play = onlineui::KeyPill(row, "Play", "ol_play", {160, 40}, {140, 56}, spec.tint);
    // The item is captured as a plain pointer; it sits on the row that is also the button's
    // parent.
    play->onClick.Add([item] { item->OnChallengeButtonClicked(); });
    auto* board = onlineui::KeyPill(row, "Leaders", "ol_leaders", {160, -40}, {140, 48},
                                    {0.35f, 0.36f, 0.50f, 1});
    board->onClick.Add([item] { item->OpenDailyLeaderBoard(); });
    LargerWords(play);
    LargerWords(board);
    // Scores reach only the rows listed here; one left out would keep the empty texts it was built
    // with.
    c->list->listItemData.push_back(item);
    y -= 240;
  }
  auto* online = onlineui::KeyPill(p, "OnlineButton", "ol_online", {-130, -420}, {200, 60});
  online->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::MutilPlayer); });
  c->onlineButton = &online->gameObject();
  auto* back =
      onlineui::KeyPill(p, "Back", "ol_back", {130, -420}, {200, 60}, {0.35f, 0.36f, 0.50f, 1});
  back->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::HomeUI); });
  LargerWords(online);
  LargerWords(back);
  c->backButton = back;  // Escape leaves the same way
  return c;
}

void ChallengeListSceneController::OnShown() {
  if (onlineButton != nullptr) {
    // No multiplayer screen in this build: a button leading nowhere is not shown.
    onlineButton->SetActive(
        ConfigManager::Instance().configs.onlineChallenge &&
        host::SceneStack::Instance().IsRegistered(GetName(Scenes::MutilPlayer)));
  }
  // Runs at every showing, so a best set in a run just played is picked up when the player comes
  // back.
  if (list != nullptr) list->Initialize();
}

void ChallengeListSceneController::OnHidden() {}
