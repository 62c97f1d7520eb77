// The inbox button of the top bar: a badge counting unread notices; opens the notifications.
#pragma once

#include <cstdint>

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
  // are on and the battle screen exists (its notice is not shown otherwise).
  static int UnreadCount();
  void Refresh();
  void OnClick();
  // The count follows the notices being read: it is refreshed whenever a scene gains focus
  // (the notifications closing, or a screen they opened).
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t focus_ = 0;
  bool listening_ = false;

 public:
  static InboxController* Build(host::GameObject* parent, host::Vec2 pos);
};
