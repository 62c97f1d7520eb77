// Touch sparkles on the menu screens.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "gameplay/TouchCover.hpp"
#include "host/core/Component.hpp"
#include "host/physics/Camera.hpp"

class MenuTouchEffect : public host::Component {
 public:
  // Makes a sparkle (the pool of the sparkle template); it ends and recycles itself.
  std::function<host::GameObject*()> effectTouch;
  std::map<int, TouchCover> dicTouchCover;
  host::GameObject* parentSpawn = nullptr;
  host::Camera* touchCamera = nullptr;
  host::Vec3 localScale{0.5f, 0.5f, 0.5f};
  int randomValue = 0;
  float randomDestroy = 0.0f;
  // True while the game scene is the current one (no sparkles there).
  std::function<bool()> inGameScene;

  void Update() override;
};
