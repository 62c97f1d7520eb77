// The song list's favourites effects: the heart that flies to the favourites tab, and the
// badges of new songs on the category tabs.
#pragma once

#include <array>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class FavoriteController : public host::Component {
 public:
  host::UISprite* heartSprite = nullptr;
  host::GameObject* posFinish = nullptr;  // the favourites tab's icon
  // Badges of categories 1, 2 and 3.
  std::array<host::Label*, 3> lblNotifications{};
  // Times a heart reached the tab (tests read it).
  int arrivals = 0;

  // Counts, per category 1..3, the songs available (level reached or bought) and never played.
  static std::array<int, 3> CountNewSongs();
  void UpdateNotifications();
  // A heart from `fromWorld` to the favourites tab in 0.3 s, then the tab's pulse.
  void FlyHeart(host::Vec3 fromWorld);

  void OnEnable() override { UpdateNotifications(); }
};
