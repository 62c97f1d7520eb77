// The challenge list's scores and requests.
#include "onlineui/ChallengeListView.hpp"

#include <chrono>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Log.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "onlineui/ChallengeItemView.hpp"
#include "player/DateTimeTicks.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "results/WeeklyReward.hpp"

namespace {

// Shows the player's own and the world's best scores on the challenge rows and asks for weekly
// rewards. Initialize draws the stored scores at once, then sends the requests whose answers
// replace them. Answers may come after the screen is gone, so the score callbacks hold a weak
// pointer to alive_, which dies with this component. Posting a score and the reward check use no
// list and also work while none is open.
std::int64_t UtcTicksNow() {
  return DateTimeTicks::UtcNow();
}

}  // namespace

void ChallengeListView::Awake() {
  instance_ = this;
}

void ChallengeListView::OnDestroy() {
  // A newer list may already have registered itself; clearing without this test would wipe out its
  // pointer.
  if (instance_ == this) instance_ = nullptr;
}

void ChallengeListView::Initialize() {
  // Goes first so that the rows are never blank while waiting, and so that stored values can't
  // overwrite a fresh answer.
  loadInfoScore();
  GetMyScore();
  GetWordBestScore();
  CheckReward();
  isInitialized = true;
}

void ChallengeListView::loadInfoScore() {
  ShowMyScore(ChallengeService::StoredMyScore());
  showLeaderBoard(ChallengeService::StoredWorldScore());
}

void ChallengeListView::ShowMyScore(const ChallengeBestScore& score) {
  for (ChallengeItemView* row : listItemData) {
    // A best of 0 becomes exactly "0", the text for which the row shows its invitation to set a
    // best instead of a number.
    row->SetYouBestScore(std::to_string(score.GetScoreByName(row->Name())));
  }
}

void ChallengeListView::showLeaderBoard(const ChallengeBestScore& score) {
  for (ChallengeItemView* row : listItemData) {
    row->SetWordBestScore(std::to_string(score.GetScoreByName(row->Name())));
  }
}

void ChallengeListView::GetMyScore() {
  std::weak_ptr<int> alive = alive_;
  ChallengeService::Instance().GetMyScore([this, alive](const ChallengeBestScore& score, bool ok) {
    // Must stay ahead of every use of this, which the callback holds as a bare pointer.
    if (alive.expired()) return;
    if (ok) ShowMyScore(score);
    // Said once per visit of the screen: nothing the player does here changes it.
    if (!ok && ChallengeService::Instance().deviceTakenElsewhere && !toldDeviceTaken_) {
      toldDeviceTaken_ = true;
      SceneManager::Instance()->OpenPopup(
          Scenes::MessageBoxPopup,
          MessageBoxDataModel(ChallengeService::kDeviceTakenMessage, "OK", [] {}, "", {}));
    }
  });
}

void ChallengeListView::GetWordBestScore() {
  std::weak_ptr<int> alive = alive_;
  ChallengeService::Instance().GetWordBestScore(
      [this, alive](const ChallengeBestScore& score, bool ok) {
        // A failed request changes nothing: the stored world bests stay on the rows.
        if (ok && !alive.expired()) showLeaderBoard(score);
      });
}

void ChallengeListView::PostScore(std::int32_t score) {
  const int mode = static_cast<int>(TessaroGameplayData::Instance().gameMode);
  ChallengeService::Instance().PostScore(ChallengeService::ModeText(mode), score);
}

void ChallengeListView::CheckReward() {
  CheckReward(UtcTicksNow());
}

void ChallengeListView::CheckReward(std::int64_t utcTicks) {
  // Offline the day's check is kept for when a server is there.
  if (!GlobalService::IsOnline()) return;
  // Comes after the online test because it uses up the day's check; in the other order an offline
  // visit would spend it without asking the server.
  if (!WeeklyRewardSchedule::TakeCheck(utcTicks)) return;
  // Captures nothing of the list, so rewards are still handled if the player has left the screen
  // before the answer. No answer ends it quietly.
  ChallengeService::Instance().CheckReward([](std::optional<std::string> answer) {
    if (!answer) return;
    std::string error;
    std::vector<std::string> warnings;
    auto rewards = WeeklyRewardSchedule::ParseRewards(*answer, &error, &warnings);
    // A parse error is logged but does not stop the steps below, which go on with whatever rewards
    // were returned.
    if (!error.empty()) host::Log::Error("CheckReward " + error);
    for (const std::string& w : warnings) host::Log::Warning("CheckReward " + w);
    // Paid before a stop that came ahead of the server's acknowledgement: told again, not paid.
    WeeklyReward::AcknowledgePaid(WeeklyRewardSchedule::SettlePaid(rewards));
    // Every pending reward in one pop-up, one after another in the answer's order.
    if (!rewards.empty()) SceneManager::Instance()->OpenPopup(Scenes::WeeklyReward, rewards);
  });
}
