// A challenge row's labels and buttons.
#include "onlineui/ChallengeItemView.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/OnlineUiKit.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"

// Fills one challenge row's two best-score labels and handles its buttons. The row's object name
// doubles as its mode key: it picks the scores, the player count request and the leaderboard. A
// press on play resolves the song first, then checks lives, and only then records the mode and
// song for the game and opens it. The leaderboard button passes its mode through
// ChallengeListView::keyChallenge.
const std::string& ChallengeItemView::Name() const {
  return gameObject().name();
}

void ChallengeItemView::SetWordBestScore(const std::string& text) {
  if (worldBest == nullptr) return;
  worldBest->SetText(
      text == "0" ? onlineui::Localised("133", host::Localization::Instance().Get("ol_no_score"))
                  : text);
}

void ChallengeItemView::SetYouBestScore(const std::string& text) {
  if (youBest == nullptr) return;
  youBest->SetText(
      text == "0" ? onlineui::Localised("135", host::Localization::Instance().Get("ol_set_best"))
                  : text);
}

void ChallengeItemView::OnChallengeButtonClicked() {
  const auto& catalogue = ConfigManager::Instance().configSongData;
  std::string error;
  // With no catalogue loaded, song is null and error stays empty, so the warning below ends
  // without a reason and the press does nothing else.
  auto song = catalogue ? catalogue->GetSongByTypeSong(typeSong, &error) : nullptr;
  if (!song) {
    host::Log::Warning("Challenge " + Name() + ": no catalogue song of type " + typeSong +
                       (error.empty() ? "" : ": " + error));
    return;
  }
  LivesManager* lives = LivesManager::Instance();
  // Without a LivesManager the run is not held back; only a manager that refuses stops it.
  if (lives != nullptr && !lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  // The player count is asked now, so the result screen can place the run afterwards; the
  // run itself never waits on the server.
  ChallengeService::Instance().GetTotalUser(Name());
  TessaroGameplayData::Instance().btnFunc = itemMode;
  AnalyticsHelper::Instance()->LogEventChallenge(static_cast<std::int32_t>(itemMode));
  GlobalService::Instance()->SetCurrentSongPlay(song);
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
}

void ChallengeItemView::OpenSpecifiedPopup() {
  // The leaderboard is opened as a scene of its own, other targets as a pop-up.
  if (popupScene == Scenes::DailyLeaderBoard) {
    SceneManager::Instance()->OpenScene(popupScene);
  } else {
    SceneManager::Instance()->OpenPopup(popupScene);
  }
}

void ChallengeItemView::OpenDailyLeaderBoard() {
  // Must be set before opening: DailyLeaderBoardPopup::OnShown reads it to choose which mode to
  // request and name.
  ChallengeListView::keyChallenge = Name();
  OpenSpecifiedPopup();
}
