// The online screens' registration.
#include "onlineui/OnlineScenes.hpp"

#include <limits>

#include "host/scene/SceneStack.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/ChallengeListSceneController.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/DailyLeaderBoardPopup.hpp"
#include "onlineui/LeaderBoardAvatar.hpp"
#include "onlineui/LevelRanking.hpp"
#include "onlineui/OnlineTexts.hpp"
#include "player/PlayerDataService.hpp"
#include "results/ResultServices.hpp"

// The result screens' calls into the rankings, the global placing and the challenge list.
// Hooks another part has set already are left as they are.
void ConnectResultServices() {
  ResultServices& r = ResultServices::Instance();
  auto& ranking = LevelRankingService::Instance();
  if (!r.addOrUpdateMeScore) {
    r.addOrUpdateMeScore = [&ranking](std::int32_t songId, std::int32_t crown, std::int32_t star,
                                      std::int32_t score) {
      ranking.AddorUpdateMeScore(songId, crown, star, score);
    };
  }
  if (!r.rankingIsInit) r.rankingIsInit = [&ranking] { return ranking.IsInit(); };
  if (!r.getYouBeatPlayerBySong) {
    r.getYouBeatPlayerBySong = [&ranking](std::int32_t id) {
      return ranking.GetYouBeatPlayerBySong(id);
    };
  }
  if (!r.getRankMeBySong) {
    r.getRankMeBySong = [&ranking](std::int32_t id) { return ranking.GetRankMeBySong(id); };
  }
  if (!r.globalRankIndexMe) {
    r.globalRankIndexMe = [&ranking]() -> std::optional<std::int32_t> {
      if (!ranking.globalRankingData) return std::nullopt;
      return ranking.globalRankingData->index_me;
    };
  }
  if (!r.requestGlobalRanking) {
    r.requestGlobalRanking = [&ranking](std::function<void()> refreshed) {
      ranking.GetGlobalRankingData(true, 50, 0, [refreshed](const GlobalRankingData*) {
        if (refreshed) refreshed();
      });
    };
  }
  if (!r.loginFacebook) r.loginFacebook = [] { GlobalService::Instance()->LoginFacebook(); };
  if (!r.sortGlobally) {
    r.sortGlobally = [](std::int32_t score, std::int32_t totalUser, const std::string& mode,
                        std::function<void(const std::string&)> onSuccess,
                        std::function<void(const std::string&)> onFailure) {
      ChallengeService::Instance().SortGlobally(score, totalUser, mode, std::move(onSuccess),
                                                std::move(onFailure));
    };
  }
  if (!r.challengeTotalUser) {
    r.challengeTotalUser = [] {
      const std::int64_t n = ChallengeService::Instance().currentTotalUser;
      return static_cast<std::int32_t>(
          std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
    };
  }
  if (!r.challengePostScore) {
    r.challengePostScore = [](std::int32_t score) { ChallengeListView::PostScore(score); };
  }
}

void RegisterOnlineScenes() {
  OnlineTexts::Install();
  ConnectResultServices();
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::ChallengeListUI), host::SceneKind::Screen,
                 ChallengeListSceneController::Build);
  stack.Register(GetName(Scenes::DailyLeaderBoard), host::SceneKind::Screen,
                 DailyLeaderBoardPopup::Build);
  stack.Register(GetName(Scenes::LeaderBoardAvatar), host::SceneKind::Screen,
                 LeaderBoardAvatar::Build);
  stack.Register(GetName(Scenes::LevelRanking), host::SceneKind::Screen, LevelRanking::Build);
  // The feedback and song-request forms (built with the settings screen) save their object
  // on the game server; the form hears whether it was stored, or why not (no server set, no
  // connection, refused), and keeps the text when it was not.
  SceneManager::Instance()->services.saveBackendObject =
      [](const std::string& className, const std::map<std::string, std::string>& fields,
         SceneManagerServices::BackendDone done) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [name, value] : fields) object[name] = value;
        ParseClient::Instance().SaveObject(className, std::move(object),
                                           [done = std::move(done)](const CloudAnswer& answer) {
                                             if (done) done(answer.ok, answer.error);
                                           });
      };
}
