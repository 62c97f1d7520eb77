// The overall leaderboard ("LeaderBoardAvatar"): friends and all players by crowns and stars.
// The global board needs only the game server; the friends board needs the social login.
#pragma once

#include <memory>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "online/Types.hpp"
#include "util/MessageBus.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class LeaderBoardAvatar : public host::SceneController {
 public:
  static constexpr int kRows = 10;
  static host::SceneController* Build(host::GameObject& root);

  // While shown it listens: "FinishSyncLevelRanking" marks the data synced and runs the toggle
  // handler again; "FacebookLoginFailed" hides the loading mark and shows the login prompt.
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;
  // The login button: the game-server login starts (it sends nothing: no social login exists),
  // loading shows and the data counts as unsynced until the store says otherwise.
  void OnLoginClicked();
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
  bool syncdata = true;
  // No second global request while one runs (the board opened twice quickly sends one).
  bool globalIsFinish = true;

 private:
  void ClearRows();
  void Listen(bool on);
  void RunToggle();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool listening_ = false;
  MessageHandler synced_ = [this](const Message&) {
    syncdata = true;
    RunToggle();
  };
  MessageHandler loginFailed_ = [this](const Message&) {
    loading->SetActive(false);
    loginPrompt->SetActive(true);
  };
};
