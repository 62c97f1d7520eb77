// The daily leaderboard's layout, request and rows.
#include "onlineui/DailyLeaderBoardPopup.hpp"

#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "online/ChallengeService.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/OnlineUiKit.hpp"

namespace {

using onlineui::Box;
using onlineui::Pill;
using onlineui::Text;

// Shows the best ten players of one challenge mode. Build creates all the rows once, hidden, and
// later answers only refill them. OnShown resets the screen, reads the mode from
// ChallengeListView::keyChallenge and sends the request; its answer ends in either ShowLeaders or
// ShowWaiting. Both hide the loading caption, so one of them has to run for the screen to leave
// its loading state.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

namespace {
// The mode's name in the player's language ("beginner": "ol_beginner").
std::string ModeTitle(const std::string& mode) {
  // A mode without a translation still gets a title: "beginner" would then be shown as "BEGINNER".
  const std::string key = "ol_" + mode;
  host::Localization& texts = host::Localization::Instance();
  return texts.Exists(key) ? texts.Get(key) : Upper(mode);
}
}  // namespace

host::SceneController* DailyLeaderBoardPopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<DailyLeaderBoardPopup>();
  host::GameObject* p = onlineui::Page(root);
  c->title = Text(p, "Title", "", {0, 420}, 34, {520, 50});
  c->title->color = onlineui::kGold;
  onlineui::Caption(p, "Caption", "ol_week", {0, 376}, 20)->color = onlineui::kDim;
  // Ten rows on a step of 72 run from 300 down to -348. Each is 64 high, so the last ends at -380,
  // clear of the Close button that begins at -400.
  float y = 300;
  for (int i = 0; i < kRows; ++i) {
    Row row;
    auto* panel = Box(p, ("Row" + std::to_string(i)).c_str(), {0, y}, {500, 64});
    panel->SetRounded(onlineui::kPanel, 16);
    row.object = &panel->gameObject();
    // Created before the rank label at the same spot, as the number belongs on the medal. Its
    // corner radius of 22 is half its size of 44, which makes it a circle.
    row.medal = Box(row.object, "Medal", {-210, 0}, {44, 44});
    row.rank = Text(row.object, "Rank", "", {-210, 0}, 22, {44, 44});
    auto* avatar = Box(row.object, "Avatar", {-150, 0}, {44, 44});
    avatar->SetRounded({0.35f, 0.40f, 0.65f, 1}, 22);
    row.avatar = Text(&avatar->gameObject(), "Initial", "", {0, 0}, 22, {44, 44});
    row.name = Text(row.object, "Name", "", {-10, 0}, 24, {220, 40});
    row.name->align = host::HAlign::Left;
    row.name->gameObject().localPosition = {-5, 0, 0};
    row.score = Text(row.object, "Score", "", {175, 0}, 26, {130, 40});
    row.score->align = host::HAlign::Right;
    row.score->color = onlineui::kGold;
    // Stays hidden until an answer has an entry for it.
    row.object->SetActive(false);
    c->rows.push_back(row);
    y -= 72;
  }
  c->loading = &onlineui::Caption(p, "Loading", "ol_loading", {0, 0}, 26)->gameObject();
  c->waiting = &onlineui::Caption(p, "Waiting", "ol_no_scores", {0, 0}, 24)->gameObject();
  c->waiting->SetActive(false);
  auto* back =
      onlineui::KeyPill(p, "Close", "ol_close", {0, -430}, {220, 60}, {0.35f, 0.36f, 0.50f, 1});
  back->onClick.Add([] { SceneManager::Instance()->OpenScene(Scenes::ChallengeListUI); });
  c->backButton = back;  // Escape leaves the same way
  return c;
}

void DailyLeaderBoardPopup::OnShown() {
  // The scene may be shown again for another mode, so the last answer's rows are hidden before the
  // new request goes out.
  for (Row& row : rows) row.object->SetActive(false);
  host::Log::Info("HandleLeaderBoard");
  loading->SetActive(true);
  waiting->SetActive(false);
  const std::string mode = ChallengeListView::keyChallenge;
  title->SetText(ModeTitle(mode));
  std::weak_ptr<int> alive = alive_;
  ChallengeService::Instance().GetChallengeLeader(
      mode, [this, alive](std::optional<ChallengeService::Leaders> leaders) {
        // The popup may have been destroyed while the request ran; its members can't be touched
        // before this test.
        if (alive.expired()) return;
        // No value means the request gave no leaderboard. It is shown like an empty one, with the
        // same waiting message.
        if (!leaders) {
          ShowWaiting();
          return;
        }
        ShowLeaders(leaders->leftDay, leaders->entries);
      });
}

void DailyLeaderBoardPopup::ShowWaiting() {
  loading->SetActive(false);
  waiting->SetActive(true);
}

void DailyLeaderBoardPopup::ShowLeaders(const std::string& leftDay,
                                        const std::vector<UserCollectChallengeModel>& top) {
  // Returns before the title is changed, so an empty board keeps the plain mode name without the
  // days left.
  if (top.empty()) {
    ShowWaiting();
    return;
  }
  // "days-hours": the title names the days left (text "201" has one place for them).
  const auto dash = leftDay.find('-');
  // Accepts exactly one dash. "3-12" gives the days "3", while a text with no dash, or with two as
  // in "-1-5", leaves the title as the mode name alone.
  if (dash != std::string::npos && leftDay.find('-', dash + 1) == std::string::npos) {
    const std::string days = leftDay.substr(0, dash);
    const std::string format = onlineui::Localised("201", "Ends in - days");
    const auto at = format.find('-');
    // The format's first dash is the place for the number: with "Ends in - days" and "3" the
    // beginner title ends in " - Ends in 3 days". A translation without a dash is shown unchanged.
    title->SetText(
        ModeTitle(ChallengeListView::keyChallenge) + " - " +
        (at == std::string::npos ? format : format.substr(0, at) + days + format.substr(at + 1)));
  }
  m_topUser = top;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    // Fewer entries than rows hide the rest; entries beyond the tenth are kept in m_topUser but
    // not drawn.
    if (i >= top.size()) {
      row.object->SetActive(false);
      continue;
    }
    const UserCollectChallengeModel& entry = top[i];
    row.object->SetActive(true);
    row.rank->SetText(std::to_string(i + 1));
    // Ranks 1 to 3 get a medal colour with dark digits. The others get a fully transparent medal,
    // and both colours are set each time because rows are reused.
    if (i < 3) {
      row.medal->SetRounded(host::UiKit::kMedals[i], 22);
      row.rank->color = {0.15f, 0.10f, 0.05f, 1};
    } else {
      row.medal->SetRounded({0, 0, 0, 0}, 22);
      row.rank->color = onlineui::kInk;
    }
    // The fallback also protects the avatar's initial below: front() on an empty string is
    // undefined.
    const std::string name = entry.userName.empty() ? "Unknown" : entry.userName;
    row.name->SetData(name);
    row.avatar->SetText(
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())))));
    row.score->SetText(std::to_string(entry.score));
  }
  loading->SetActive(false);
}
