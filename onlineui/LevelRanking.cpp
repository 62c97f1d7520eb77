// The per-song ranking's layout and rows.
#include "onlineui/LevelRanking.hpp"

#include <algorithm>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "onlineui/OnlineUiKit.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace {

using onlineui::Box;
using onlineui::Pill;
using onlineui::Text;

// Lays out one screen and fills its rows from the ranking store. Build makes the page, the scroll
// view and the first ten hidden rows; OnSet then picks a song and hands it to Show, which writes
// the song's ranking into listFriendView. Rows are reused from one song to the next and their
// number only grows, so Show hides them before it fills any.
constexpr host::Color kOff{0.35f, 0.36f, 0.50f, 1};

}  // namespace

host::SceneController* LevelRanking::Build(host::GameObject& root) {
  auto* c = root.AddComponent<LevelRanking>();
  host::GameObject* p = onlineui::Page(root);
  c->songName = Text(p, "SongName", "", {0, 420}, 34, {520, 50});
  c->songName->color = onlineui::kGold;
  onlineui::Caption(p, "Caption", "ol_friends", {0, 376}, 20)->color = onlineui::kDim;
  // The rows sit in a list that drags once it holds more than four of them.
  c->drag = host::ui::Create<host::ScrollView>(p, "List");
  c->drag->size = {510, kRowStep * kRows};
  // Half the list's height comes off 333 to keep its top edge there: ten rows of 66 make 660, so
  // the centre lies at 333 - 330 = 3.
  c->drag->gameObject().localPosition = {0, 333 - kRowStep * kRows / 2, 0};
  c->rowParent = p->world().CreateObject("Rows", &c->drag->gameObject());
  c->rowParent->layer = p->layer;
  c->drag->content = c->rowParent;
  c->drag->scrollEnabled = false;
  // AddRow hangs its panels under rowParent, so this loop has to come after that is set.
  for (int i = 0; i < kRows; ++i) c->AddRow();
  c->note = onlineui::Caption(p, "Note", "ol_login_note", {0, 0}, 22);
  auto* overall = onlineui::KeyPill(p, "Overall", "ol_leaderboard", {-130, -430}, {220, 60});
  overall->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::LeaderBoardAvatar); });
  auto* back = onlineui::KeyPill(p, "Back", "ol_back", {130, -430}, {220, 60}, kOff);
  back->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::SongList); });
  c->backButton = back;  // Escape leaves the same way
  return c;
}

// The current row count gives the new row its name and place, so the row must be pushed before the
// next call: with two rows present it makes "Row2" at y = -33 - 132 = -165. It starts hidden, and
// Show switches it on.
void LevelRanking::AddRow() {
  Row row;
  const int i = static_cast<int>(listFriendView.size());
  auto* panel = Box(rowParent, ("Row" + std::to_string(i)).c_str(),
                    {0, -kRowStep / 2 - kRowStep * static_cast<float>(i)}, {500, 60});
  panel->SetRounded(onlineui::kPanel, 16);
  row.object = &panel->gameObject();
  row.rank = Text(row.object, "Rank", "", {-210, 0}, 22, {44, 40});
  row.name = Text(row.object, "Name", "", {-60, 0}, 23, {240, 40});
  row.name->align = host::HAlign::Left;
  row.score = Text(row.object, "Score", "", {120, 0}, 23, {110, 40});
  row.score->align = host::HAlign::Right;
  row.award = Text(row.object, "Award", "", {210, 0}, 20, {80, 40});
  row.award->color = onlineui::kGold;
  row.object->SetActive(false);
  listFriendView.push_back(row);
}

// any_cast matches the exact type, so the const and non-const pointers need a test each. Empty or
// other data fails both and falls through to the current song.
void LevelRanking::OnSet(const std::any& data) {
  if (const auto* song = std::any_cast<std::shared_ptr<const ConfigSongDataItem>>(&data)) {
    Show(*song);
  } else if (const auto* own = std::any_cast<std::shared_ptr<ConfigSongDataItem>>(&data)) {
    Show(*own);
  } else {
    Show(GlobalService::Instance()->CurrentSongPlay());
  }
}

void LevelRanking::Show(std::shared_ptr<const ConfigSongDataItem> song) {
  currSongModel = std::move(song);
  songName->SetText(currSongModel ? currSongModel->songName : std::string());
  for (Row& row : listFriendView) row.object->SetActive(false);
  LevelRankingService& store = LevelRankingService::Instance();
  std::vector<InfoPlayerInSong> list;
  // With no song or a store that is not ready the list stays empty: the note shows and no row is
  // switched on.
  if (currSongModel && store.IsInit() && store.playerMe && store.infoAllSong) {
    list = store.infoAllSong->GetListPlayerBySongId(currSongModel->id);
  }
  note->gameObject().SetActive(list.empty());
  // A list longer than the rows gets more of them (as many as it has entries, within a bound).
  const std::size_t shown = std::min<std::size_t>(list.size(), kMostRows);
  while (listFriendView.size() < shown) AddRow();
  // Twelve entries give a length of 12 * 66 = 792. The offset goes back to 0 so that a new song
  // does not open where the last one was scrolled to.
  drag->SetContentLength(kRowStep * static_cast<float>(shown));
  drag->SetScrollOffset(0);
  drag->scrollEnabled = shown > 4;
  for (std::size_t i = 0; i < shown; ++i) {
    const InfoPlayerInSong& entry = list[i];
    // Taking a reference is sound here because the vector has finished growing; an AddRow inside
    // this loop could leave it dangling.
    Row& row = listFriendView[i];
    row.object->SetActive(true);
    row.rank->SetText(std::to_string(i + 1));
    row.name->SetData(entry.player_name.empty() ? host::Localization::Instance().Get("ol_unknown")
                                                : entry.player_name);
    row.score->SetText(entry.score > 0 ? std::to_string(entry.score) : "-");
    // Crowns win over stars: crown 2 with star 5 gives the English "2 crowns", crown 0 with star 5
    // gives "5 stars". A text without "{n}" is shown unchanged.
    std::string award =
        host::Localization::Instance().Get(entry.crown > 0 ? "ol_crowns" : "ol_stars");
    if (const auto at = award.find("{n}"); at != std::string::npos) {
      award.replace(at, 3, std::to_string(entry.crown > 0 ? entry.crown : entry.star));
    }
    row.award->SetText(award);
  }
}
