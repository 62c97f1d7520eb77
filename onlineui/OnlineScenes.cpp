// The online screens' registration.
#include "onlineui/OnlineScenes.hpp"

#include "host/scene/SceneStack.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "online/GlobalService.hpp"
#include "onlineui/ChallengeListSceneController.hpp"
#include "onlineui/DailyLeaderBoardPopup.hpp"
#include "onlineui/LeaderBoardAvatar.hpp"
#include "onlineui/LevelRanking.hpp"
#include "player/PlayerDataService.hpp"

void RegisterOnlineScenes() {
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::ChallengeListUI), host::SceneKind::Screen,
                 ChallengeListSceneController::Build);
  stack.Register(GetName(Scenes::DailyLeaderBoard), host::SceneKind::Screen,
                 DailyLeaderBoardPopup::Build);
  stack.Register(GetName(Scenes::LeaderBoardAvatar), host::SceneKind::Screen,
                 LeaderBoardAvatar::Build);
  stack.Register(GetName(Scenes::LevelRanking), host::SceneKind::Screen, LevelRanking::Build);
  // The feedback form (built with the settings screen) saves through the game server.
  SceneManager::Instance()->services.saveFeedback =
      [](const std::string& type, const std::string& message, const std::string& email) {
        const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
        GlobalService::Instance()->SaveFeedback(type, message, email,
                                                player != nullptr ? player->device_id : "");
      };
}
