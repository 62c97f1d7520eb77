// The online screens' registration.
#include "onlineui/OnlineScenes.hpp"

#include "host/scene/SceneStack.hpp"
#include "menus/Scenes.hpp"
#include "onlineui/ChallengeListSceneController.hpp"
#include "onlineui/DailyLeaderBoardPopup.hpp"
#include "onlineui/LeaderBoardAvatar.hpp"
#include "onlineui/LevelRanking.hpp"
#include "onlineui/OnlineTexts.hpp"

// Installs the fallback texts, then files four Build functions with the scene stack under the
// names GetName gives. No screen is built here; opening one of these scenes by its Scenes value,
// as the ranking's Overall button does, relies on this having run first.
void RegisterOnlineScenes() {
  OnlineTexts::Install();
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::ChallengeListUI), host::SceneKind::Screen,
                 ChallengeListSceneController::Build);
  stack.Register(GetName(Scenes::DailyLeaderBoard), host::SceneKind::Screen,
                 DailyLeaderBoardPopup::Build);
  stack.Register(GetName(Scenes::LeaderBoardAvatar), host::SceneKind::Screen,
                 LeaderBoardAvatar::Build);
  stack.Register(GetName(Scenes::LevelRanking), host::SceneKind::Screen, LevelRanking::Build);
}
