// Hold glow pool.
#include "gameplay/NoteTouchEffectManagement.hpp"

#include "gameplay/NoteTouchEffect.hpp"
#include "gameplay/TouchCover.hpp"
#include "host/core/GameObject.hpp"

// Lends glows to held tiles: OnTouchDown takes one from queEffect, or copies the base when none
// rests, and files it in dicEffect under its tile. OnTouchUp uses that entry to find the glow,
// start its fade and queue it again.
NoteTouchEffectManagement::NoteTouchEffectManagement(host::Camera* camera,
                                                     NoteTouchEffect* noteMultiTouchEffectScript)
    : noteCamera(camera), baseEffectScript(noteMultiTouchEffectScript) {
  // One place more than the table holds: with 16 glows tracked, a 17th goes straight back to the
  // queue.
  queEffect.reserve(decltype(dicEffect)::capacity() + 1);
  if (baseEffectScript != nullptr) queEffect.push_back(baseEffectScript);
}

void NoteTouchEffectManagement::OnTouchDown(const NoteSimple* note, const TouchCover* touch) {
  NoteTouchEffect* effect = nullptr;
  if (!queEffect.empty()) {
    // The glow that has rested longest goes first, so one still fading is picked last.
    effect = queEffect.front();
    queEffect.erase(queEffect.begin());
  } else if (baseEffectScript != nullptr) {
    effect = baseEffectScript->Instantiate();
  }
  if (effect == nullptr) return;
  host::Vec2 world{};
  if (noteCamera != nullptr && touch != nullptr) {
    const host::Vec3 w = noteCamera->ScreenToWorldPoint(touch->position);
    world = {w.x, w.y};
  }
  effect->OnTouchDown(world);
  if (!dicEffect.Set(note, effect)) queEffect.push_back(effect);  // table full: not tracked
}

void NoteTouchEffectManagement::OnTouchUp(const NoteSimple* note) {
  NoteTouchEffect* const* found = dicEffect.Find(note);
  // A second release of the same tile ends here, so its glow is not queued twice.
  if (found == nullptr) return;
  NoteTouchEffect* effect = *found;
  dicEffect.Erase(note);
  effect->OnTouchUp();
  queEffect.push_back(effect);
}

void NoteTouchEffectManagement::OnGameReset() {
  if (noteCamera == nullptr || baseEffectScript == nullptr) return;
  const host::Vec3 cam = noteCamera->gameObject().position();
  // With a base scale of 1, glows are parked 101 units left of the camera.
  const float away = baseEffectScript->gameObject().lossyScale().x + 100.0f;
  for (NoteTouchEffect* effect : queEffect) {
    effect->gameObject().SetPosition({cam.x - away, cam.y, effect->gameObject().position().z});
  }
}
