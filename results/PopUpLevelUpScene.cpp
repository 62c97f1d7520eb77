// The level-up pop-up.
#include "results/PopUpLevelUpScene.hpp"

#include <string>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Log.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"

using namespace result_ui;

// Builds a card for one gained level and works through a queue of levels by opening itself again.
// OnSet takes the first level for this showing and keeps the others in ListLevelUp; Collect closes
// the card and passes those on to the next opening. Diamonds are credited here only when no list
// came in. onsetFinish gates Collect: it is true only from the end of OnSet to the first press.
host::SceneController* PopUpLevelUpScene::Build(host::GameObject& root) {
  auto* c = root.AddComponent<PopUpLevelUpScene>();
  // Collect is the only way on: no close button.
  host::GameObject* p = Kit::Card(root, {480, 620}, kCard, 30, false).body;
  Kit::Rounded(p, "Burst", {0, 200}, {160, 160}, kGold, 80);
  Kit::Key(p, "Up", "res_level_up", {0, 200}, 34, {150, 50}, host::Color::White());
  c->captionLabel = Kit::Text(p, "Caption", "", {0, 90}, 40, {440, 56}, kInk);
  auto* ruby = Kit::Rounded(p, "Reward", {0, 25}, {200, 60}, kDiamond, 30);
  c->rubyLabel =
      Kit::Text(&ruby->gameObject(), "Ruby", "", {0, 0}, 32, {180, 50}, host::Color::White());
  c->unlockCaption =
      Kit::Key(p, "UnlockCaption", "res_new_songs", {0, -22}, 26, {440, 36}, kSoftInk);
  auto* grid = host::ui::Create<host::Widget>(p, "Songs");
  grid->size = {420, 200};
  grid->gameObject().localPosition = {0, -142, 0};
  c->songGrid = grid;
  // Row centres fall at 70, 28, -14 and -56, which leaves 6 between rows 36 high and keeps all
  // four inside the 200-high grid. The label is what gets stored, but the row behind it is shown
  // or hidden, so later code goes through parent().
  for (int i = 0; i < kMaxSongRows; ++i) {
    auto* row = Kit::Rounded(&grid->gameObject(), "SongItemLevelUnlock",
                             {0, 70.0f - 42.0f * static_cast<float>(i)}, {400, 36},
                             {0.90f, 0.92f, 0.98f, 1}, 12);
    c->songRows.push_back(Kit::Text(&row->gameObject(), "Name", "", {0, 0}, 22, {380, 32}, kInk));
    row->gameObject().SetActive(false);
  }
  c->collectButton =
      Kit::Pill(p, "Collect", "res_collect", {0, -265}, {240, 70}, kGreen, true, nullptr, 30);
  c->collectButton->onClick.Add([c] { c->OnClickCollect(); });
  return c;
}

void PopUpLevelUpScene::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::LevelUpPopUp), host::SceneKind::Popup,
                                        PopUpLevelUpScene::Build);
}

void PopUpLevelUpScene::OnSet(const std::any& data) {
  // The level pop-up sound is the menu audio owner's to wire.
  ListLevelUp.clear();
  onsetFinish = false;
  if (const auto* levels = std::any_cast<std::vector<std::int32_t>>(&data)) {
    // An empty list leaves onsetFinish false, so a press on Collect while the card closes does
    // nothing.
    if (levels->empty()) {
      host::Log::Warning("LevelUpPopUp opened with no levels; closing");
      ClosePopUp();
      return;
    }
    // For {4, 5} this card shows 4 and keeps {5} for the next one.
    ListLevelUp = *levels;
    ShowLevel(ListLevelUp.front());
    ListLevelUp.erase(ListLevelUp.begin());
  } else {
    if (data.has_value()) host::Log::Error("LevelUpPopUp: the argument is not a list of levels");
    PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
    const std::int32_t level = record != nullptr ? record->level : 1;
    // Has to run before the payment: it sets rewardRuby, the amount credited below.
    ShowLevel(level);
    PlayerDataService::OffFrameSave hold;
    PlayerDataService::Instance().AddRuby(rewardRuby);
  }
  onsetFinish = true;
}

void PopUpLevelUpScene::ShowLevel(std::int32_t level) {
  shownLevel = level;
  captionLabel->SetText(ResultTexts::Filled("res_level_n", {{"n", level}}));
  rewardRuby = UserLevel::RewardRuby(level);
  rubyLabel->SetText(rewardRuby == 1 ? host::Localization::Instance().Get("res_diamond_one")
                                     : ResultTexts::Filled("res_diamonds", {{"n", rewardRuby}}));
  setSongListUnlock(level);
  AnalyticsHelper::Instance()->LogLevelUp(level);
}

void PopUpLevelUpScene::setSongListUnlock(std::int32_t level) {
  std::vector<ConfigSongData::RecordPtr> songs;
  if (const auto& table = ConfigManager::Instance().configSongData) {
    songs = table->GetSongsUnlockByLevel(level);
  }
  // Without a song table the list stays empty, and caption and grid are both hidden.
  unlockCaption->gameObject().SetActive(!songs.empty());
  songGrid->gameObject().SetActive(!songs.empty());
  for (std::size_t i = 0; i < songRows.size(); ++i) {
    host::Label* row = songRows[i];
    const bool used = i < songs.size();
    row->gameObject().parent()->SetActive(used);
    row->SetText(used ? songs[i]->songName : "");
  }
  if (songs.size() > songRows.size()) {
    // The last row gives up its song for a count that includes it: 6 songs in 4 rows show three
    // names and then 6 - 4 + 1 = 3 more.
    songRows.back()->SetText(ResultTexts::Filled(
        "res_more_songs", {{"n", static_cast<long long>(songs.size() - songRows.size() + 1)}}));
  }
}

// Reads back what the labels say, so with too many songs the last entry is the count text and not
// a name.
std::vector<std::string> PopUpLevelUpScene::ShownSongs() const {
  std::vector<std::string> out;
  if (!songGrid->gameObject().activeSelf()) return out;
  for (host::Label* row : songRows) {
    if (row->gameObject().parent()->activeSelf()) out.push_back(row->text());
  }
  return out;
}

void PopUpLevelUpScene::OnClickCollect() {
  if (!onsetFinish) return;
  onsetFinish = false;
  // The closure gets its own copy of the remaining levels and no pointer to this pop-up, which may
  // be gone when it runs.
  std::vector<std::int32_t> rest = ListLevelUp;
  ListLevelUp.clear();
  host::SceneStack::Instance().Close(false, [rest] {
    if (!rest.empty()) SceneManager::Instance()->OpenPopup(Scenes::LevelUpPopUp, rest);
  });
}

void PopUpLevelUpScene::ClosePopUp() {
  host::SceneStack::Instance().Close();
}
