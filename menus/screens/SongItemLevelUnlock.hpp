// A row of the level-up pop-up's list of newly unlocked songs: index, name, author, category
// picture and a play button that starts the song once.
#pragma once

#include <array>
#include <memory>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class SongItemLevelUnlock : public host::Component {
 public:
  using SongPtr = std::shared_ptr<const ConfigSongDataItem>;

  host::Label* lblIndex = nullptr;
  host::Label* lblSongName = nullptr;
  host::Label* lblAuthor = nullptr;
  host::UISprite* CategorySprite = nullptr;
  // One picture per category, category 1 first (here: a colour per category).
  std::array<host::Color, 3> listCategorySprite{host::Color{0.30f, 0.78f, 0.45f, 1.0f},
                                                host::Color{0.20f, 0.62f, 0.95f, 1.0f},
                                                host::Color{0.93f, 0.29f, 0.40f, 1.0f}};
  host::Button* playButton = nullptr;
  SongPtr model;
  bool ShouldProcessSongItemClick = true;

  // A category without a picture shows the neutral colour.
  void SetDataSong(SongPtr song, int index);
  void OnPlayClicked();

  static SongItemLevelUnlock* Build(host::GameObject* parent);
};
