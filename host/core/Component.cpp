// Component flags and the routines a component owns.
#include "host/core/Component.hpp"

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"

namespace host {

// Ties a component's flags to the world and its routines to the scheduler. Enabling goes through
// World::Activate, while disabling calls OnDisable directly, guarded by enableNotified_. Routines
// are registered under the component's address, so they must be stopped before it dies; the Exists
// check keeps this from creating an engine.
Component::~Component() {
  if (Engine::Exists()) Engine::Get().routines().StopAll(this);
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_ == nullptr || !gameObject_->activeInHierarchy() || destroying_) return;
  if (enabled) {
    gameObject_->world().Activate(this);
  } else if (enableNotified_) {
    // Cleared before the call, so code run from OnDisable already sees the notification as
    // settled.
    enableNotified_ = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

RoutineId Component::StartCoroutine(Routine routine) {
  // The object's active state decides, not enabled_: a disabled component on an active object can
  // still start routines.
  if (gameObject_ == nullptr || !gameObject_->activeInHierarchy() || destroying_) {
    Log::Warning("Coroutine couldn't be started because the game object '" +
                 (gameObject_ != nullptr ? gameObject_->name() : std::string("?")) +
                 "' is inactive!");
    return 0;
  }
  return Engine::Get().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
  Engine::Get().routines().Stop(id);
}

void Component::StopAllCoroutines() {
  Engine::Get().routines().StopAll(this);
}

}  // namespace host
