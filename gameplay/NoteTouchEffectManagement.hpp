// Pools the hold glows: one per long tile being held.
#pragma once

#include <deque>
#include <unordered_map>

#include "host/physics/Camera.hpp"

class NoteSimple;
class NoteTouchEffect;
class TouchCover;

class NoteTouchEffectManagement {
 public:
  NoteTouchEffectManagement(host::Camera* noteCamera, NoteTouchEffect* noteMultiTouchEffectScript);

  host::Camera* noteCamera = nullptr;
  NoteTouchEffect* baseEffectScript = nullptr;
  std::deque<NoteTouchEffect*> queEffect;
  std::unordered_map<const NoteSimple*, NoteTouchEffect*> dicEffect;

  void OnTouchDown(const NoteSimple* note, const TouchCover* touch);
  void OnTouchUp(const NoteSimple* note);
  // Parks every resting glow out of view.
  void OnGameReset();
};
