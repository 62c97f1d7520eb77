// The daily challenge leaderboard ("DailyLeaderBoard"): the week's best players of the mode
// the challenge list opened it for, with a waiting message while there is nothing to show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "online/Types.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class DailyLeaderBoardPopup : public host::SceneController {
 public:
  static constexpr int kRows = 10;
  static host::SceneController* Build(host::GameObject& root);

  void OnShown() override;
  // The answer's rows (main thread); an empty list shows the waiting message.
  void ShowLeaders(const std::string& leftDay, const std::vector<UserCollectChallengeModel>& top);
  void ShowWaiting();

  struct Row {
    host::GameObject* object = nullptr;
    host::Label* rank = nullptr;
    host::UISprite* medal = nullptr;
    host::Label* name = nullptr;
    host::Label* score = nullptr;
    host::Label* avatar = nullptr;  // the default avatar: the name's first letter
  };
  std::vector<Row> rows;
  std::vector<UserCollectChallengeModel> m_topUser;
  host::Label* title = nullptr;
  host::GameObject* loading = nullptr;
  host::GameObject* waiting = nullptr;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
