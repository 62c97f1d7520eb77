// Menu sparkles at every new touch.
#include "gameplay/MenuTouchEffect.hpp"

#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"

// Outside the game scene, copies the current touches into one cover per finger, then spawns a
// sparkle for each touch that has just begun. Covers stay in the map after their touch ends and
// are reused when the finger id returns; a frame without touches makes sure finger 0 has one.
void MenuTouchEffect::Update() {
  if (inGameScene && inGameScene()) return;
  const auto& touches = host::Input::touches();
  for (const host::Touch& touch : touches) {
    auto it = dicTouchCover.find(touch.fingerId);
    if (it == dicTouchCover.end())
      it = dicTouchCover.emplace(touch.fingerId, TouchCover(touch.fingerId)).first;
    it->second.position = {touch.position.x, touch.position.y, 0.0f};
    it->second.phase = touch.phase;
  }
  if (touches.empty() && dicTouchCover.find(0) == dicTouchCover.end()) {
    dicTouchCover.emplace(0, TouchCover(0));
  }
  for (const host::Touch& touch : touches) {
    if (touch.phase != host::TouchPhase::Began || !effectTouch || touchCamera == nullptr) continue;
    host::GameObject* sparkle = effectTouch();
    if (sparkle == nullptr) continue;
    sparkle->SetParent(parentSpawn);
    sparkle->localScale = localScale;
    host::Vec3 world = touchCamera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0.0f});
    // Flattened to z = 0 so the sparkle's depth doesn't depend on the camera conversion.
    world.z = 0.0f;
    sparkle->SetPosition(world);
  }
}
