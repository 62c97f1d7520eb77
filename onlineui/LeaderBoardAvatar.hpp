// The overall leaderboard ("LeaderBoardAvatar"): friends and all players by crowns and stars.
// The global board needs only the game server; the friends board needs the social login.
#pragma once

#include <memory>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "online/Types.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class LeaderBoardAvatar : public host::SceneController {
 public:
  static constexpr int kRows = 10;
  static host::SceneController* Build(host::GameObject& root);

  void OnShown() override;
  // The toggle handler: clears the rows and shows the chosen board.
  void ShowFriends();
  void ShowGlobal();
  void FillGlobal(const GlobalRankingData* data);

  struct Row {
    host::GameObject* object = nullptr;
    host::Label* rank = nullptr;
    host::UISprite* medal = nullptr;
    host::Label* name = nullptr;
    host::Label* crowns = nullptr;
    host::Label* stars = nullptr;
  };
  std::vector<Row> rows;
  host::Label* message = nullptr;
  host::GameObject* loading = nullptr;
  host::GameObject* loginPrompt = nullptr;
  bool friendsShown = false;
  // No second global request while one runs (the board opened twice quickly sends one).
  bool globalIsFinish = true;

 private:
  void ClearRows();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
