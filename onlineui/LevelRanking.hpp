// The per-song friends ranking ("LevelRanking"): the song's players from the friends-ranking
// store, in ranking order; empty (with a note) while the store has nothing for the song.
#pragma once

#include <memory>
#include <vector>

#include "host/scene/SceneController.hpp"

namespace host {
class GameObject;
class Label;
class ScrollView;
class UISprite;
}  // namespace host

class ConfigSongDataItem;

class LevelRanking : public host::SceneController {
 public:
  static constexpr int kRows = 10;       // rows made with the screen; more come as needed
  static constexpr int kMostRows = 500;  // a friends list's bound
  static constexpr float kRowStep = 66;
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
  // The list's view (dragging on when it holds more than four rows) and the rows' parent.
  host::ScrollView* drag = nullptr;
  host::GameObject* rowParent = nullptr;

 private:
  void AddRow();
};
