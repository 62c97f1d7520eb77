// The home screen's card of the last played song: cover, title and play button, and the
// effect that follows the list being pulled down.
#pragma once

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

class LastPlayItem : public host::Component {
 public:
  using SongPtr = std::shared_ptr<const ConfigSongDataItem>;

  host::Label* title = nullptr;
  host::Label* author = nullptr;
  host::GameObject* cover = nullptr;
  host::UISprite* coverFace = nullptr;
  host::Label* coverLetter = nullptr;
  host::GameObject* titleObject = nullptr;
  host::UISprite* decoration = nullptr;
  host::GameObject* tray = nullptr;
  host::Button* playButton = nullptr;
  host::Vec3 trayStart{};
  // Pull distance that gives the full effect (half of it is the limit).
  float configuredDistance = 240.0f;
  float scale = 0.0f;

  const SongPtr& Model() const { return model_; }
  // A different song refreshes the title.
  void Model(SongPtr song);
  // The effect for the list pulled `pull` units below its top (0 or less: at rest).
  void ApplyPull(float pull, float deltaTime);

  static LastPlayItem* Build(host::GameObject* parent);

 private:
  SongPtr model_;
};
