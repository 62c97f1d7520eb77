// The online screens' registration.
#include "onlineui/OnlineScenes.hpp"

#include "host/scene/SceneStack.hpp"
#include "menus/Scenes.hpp"
#include "onlineui/ChallengeListSceneController.hpp"
#include "onlineui/DailyLeaderBoardPopup.hpp"

void RegisterOnlineScenes() {
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::ChallengeListUI), host::SceneKind::Screen,
                 ChallengeListSceneController::Build);
  stack.Register(GetName(Scenes::DailyLeaderBoard), host::SceneKind::Screen,
                 DailyLeaderBoardPopup::Build);
}
