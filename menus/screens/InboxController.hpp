// The inbox button of the top bar: a badge counting unread notices; opens the notifications.
#pragma once

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {
class GameObject;
class Label;
}  // namespace host

class InboxController : public host::Component {
 public:
  host::GameObject* badge = nullptr;
  host::Label* badgeCount = nullptr;

  // "ChallengeWeeklyReward" (default 1), plus "BattleMode" (default 1) when online challenges
  // are on.
  static int UnreadCount();
  void Refresh();
  void OnClick();
  void OnEnable() override { Refresh(); }

  static InboxController* Build(host::GameObject* parent, host::Vec2 pos);
};
