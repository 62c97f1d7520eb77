// The per-song friends ranking ("LevelRanking"): the song's players from the friends-ranking
// store, in ranking order; empty (with a note) while the store has nothing for the song.
#pragma once

#include <memory>
#include <vector>

#include "host/scene/SceneController.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class ConfigSongDataItem;

class LevelRanking : public host::SceneController {
 public:
  static constexpr int kRows = 10;
  static host::SceneController* Build(host::GameObject& root);

  // Data: the catalogue song (as the song list hands it); otherwise the current song.
  void OnSet(const std::any& data) override;
  void Show(std::shared_ptr<const ConfigSongDataItem> song);

  struct Row {
    host::GameObject* object = nullptr;
    host::Label* rank = nullptr;
    host::Label* name = nullptr;
    host::Label* score = nullptr;
    host::Label* award = nullptr;  // crowns when there are any, else stars
  };
  std::vector<Row> listFriendView;
  std::shared_ptr<const ConfigSongDataItem> currSongModel;
  host::Label* songName = nullptr;
  host::Label* note = nullptr;
};
