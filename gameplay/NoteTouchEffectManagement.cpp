// Hold glow pool.
#include "gameplay/NoteTouchEffectManagement.hpp"

#include "gameplay/NoteTouchEffect.hpp"
#include "gameplay/TouchCover.hpp"
#include "host/core/GameObject.hpp"

NoteTouchEffectManagement::NoteTouchEffectManagement(host::Camera* camera,
                                                     NoteTouchEffect* noteMultiTouchEffectScript)
    : noteCamera(camera), baseEffectScript(noteMultiTouchEffectScript) {
  if (baseEffectScript != nullptr) queEffect.push_back(baseEffectScript);
}

void NoteTouchEffectManagement::OnTouchDown(const NoteSimple* note, const TouchCover* touch) {
  NoteTouchEffect* effect = nullptr;
  if (!queEffect.empty()) {
    effect = queEffect.front();
    queEffect.pop_front();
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
  dicEffect[note] = effect;
}

void NoteTouchEffectManagement::OnTouchUp(const NoteSimple* note) {
  auto it = dicEffect.find(note);
  if (it == dicEffect.end()) return;
  NoteTouchEffect* effect = it->second;
  dicEffect.erase(it);
  effect->OnTouchUp();
  queEffect.push_back(effect);
}

void NoteTouchEffectManagement::OnGameReset() {
  if (noteCamera == nullptr || baseEffectScript == nullptr) return;
  const host::Vec3 cam = noteCamera->gameObject().position();
  const float away = baseEffectScript->gameObject().lossyScale().x + 100.0f;
  for (NoteTouchEffect* effect : queEffect) {
    effect->gameObject().SetPosition({cam.x - away, cam.y, effect->gameObject().position().z});
  }
}
