// One row of the home screen's top players: place, picture, name, crowns and stars; the
// player's own row stands out.
#pragma once

#include <string>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "online/Types.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class LeaderBoardHomeItem : public host::Component {
 public:
  // The own row's background; its numbers are white, every other row's black on a light card.
  static constexpr host::Color clDefault{0.20f, 0.62f, 0.95f, 1.0f};
  static constexpr host::Color kOtherRow{0.88f, 0.90f, 0.96f, 1.0f};

  host::UISprite* background = nullptr;
  host::UISprite* avatar = nullptr;
  host::Label* lblInitial = nullptr;
  host::Label* lblIndex = nullptr;
  host::Label* lblName = nullptr;
  host::Label* lblCrown = nullptr;
  host::Label* lblStar = nullptr;
  UserCollectGrownModel entry;
  bool isMe = false;

  // Shows `row` at place `index`. The own row is the one whose id is the player's social id
  // (none without a social login: an empty id is nobody's).
  void Init(const UserCollectGrownModel& row, const std::string& index);

  static LeaderBoardHomeItem* Build(host::GameObject* parent, const char* name);
};
