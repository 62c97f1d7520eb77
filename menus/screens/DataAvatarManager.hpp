// The avatar of the top bar: the player's picture and place in the friends ranking, both only
// with a social-network login (which this game never has, so the badge stays hidden).
#pragma once

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
}  // namespace host

class DataAvatarManager : public host::Component {
 public:
  host::GameObject* picture = nullptr;
  host::GameObject* loading = nullptr;
  host::GameObject* rankBadge = nullptr;
  host::Label* rankLabel = nullptr;
  host::Button* button = nullptr;  // taps only while the badge shows

  void Refresh();
  // Opens the avatar leaderboard while the rank badge shows.
  void OnClick();
  void OnEnable() override;
  void OnDisable() override;

  static DataAvatarManager* Build(host::GameObject* parent, host::Vec2 pos);

 private:
  MessageHandler info_ = [this](const Message&) { Refresh(); };
  bool listening_ = false;
};
