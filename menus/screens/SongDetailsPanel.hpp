// The song list's panel beside the list in a wide window: the chosen song's cover, title,
// artist, best score, stars or crowns, band (with the chooser when the player opted in) and a
// Play button, or what unlocks it.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "host/core/Component.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class SongDetailsPanel : public host::Component {
 public:
  using SongPtr = std::shared_ptr<const ConfigSongDataItem>;

  host::UISprite* cover = nullptr;
  host::Label* coverLetter = nullptr;
  host::Label* title = nullptr;
  host::Label* author = nullptr;
  host::Label* best = nullptr;
  std::array<host::Label*, 3> marks{};
  host::Label* band = nullptr;
  host::Button* easier = nullptr;
  host::Button* harder = nullptr;
  host::Button* play = nullptr;
  host::Label* locked = nullptr;
  // Asked to play the shown song (the list's own play path: lives, then the run).
  std::function<void(const SongPtr&)> onPlay;

  const SongPtr& song() const { return song_; }
  // Shows `song` as the player's record has it now (nothing when null).
  void Show(SongPtr song);
  void Refresh();

  // A panel filling `parent` (a widget at least 300 units wide).
  static SongDetailsPanel* Build(host::GameObject* parent);

 private:
  void StepBand(int direction);
  SongPtr song_;
};
