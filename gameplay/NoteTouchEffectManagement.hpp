// Pools the hold glows: one per long tile being held.
#pragma once

#include <vector>

#include "gameplay/FixedMap.hpp"
#include "host/physics/Camera.hpp"

class NoteSimple;
class NoteTouchEffect;
class TouchCover;

class NoteTouchEffectManagement {
 public:
  NoteTouchEffectManagement(host::Camera* noteCamera, NoteTouchEffect* noteMultiTouchEffectScript);

  host::Camera* noteCamera = nullptr;
  NoteTouchEffect* baseEffectScript = nullptr;
  // Resting glows, oldest first (room kept so resting one never allocates).
  std::vector<NoteTouchEffect*> queEffect;
  // Glows in use, by tile: one per long tile held at once.
  FixedMap<const NoteSimple*, NoteTouchEffect*, 16> dicEffect;

  void OnTouchDown(const NoteSimple* note, const TouchCover* touch);
  void OnTouchUp(const NoteSimple* note);
  // Parks every resting glow out of view.
  void OnGameReset();
};
