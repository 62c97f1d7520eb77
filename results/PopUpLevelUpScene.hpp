// The level-up pop-up ("LevelUpPopUp"): one new level at a time with the diamonds it paid and
// the songs it unlocks; collecting opens the next level's pop-up until none is left.
#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class Widget;
}  // namespace host

class PopUpLevelUpScene : public host::SceneController {
 public:
  static constexpr int kMaxSongRows = 4;

  std::int32_t rewardRuby = 0;
  bool onsetFinish = false;
  std::vector<std::int32_t> ListLevelUp;  // levels still to announce
  std::int32_t shownLevel = 0;

  host::Label* captionLabel = nullptr;
  host::Label* rubyLabel = nullptr;
  host::Label* unlockCaption = nullptr;
  host::Widget* songGrid = nullptr;
  std::vector<host::Label*> songRows;
  host::Button* collectButton = nullptr;

  // With a list of levels (already paid by the caller), or without: the player's level, which
  // this pop-up pays itself.
  void OnSet(const std::any& data) override;
  void OnClickCollect();
  void ClosePopUp();
  void setSongListUnlock(std::int32_t level);
  // Song names shown in the grid.
  std::vector<std::string> ShownSongs() const;

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  void ShowLevel(std::int32_t level);
};
