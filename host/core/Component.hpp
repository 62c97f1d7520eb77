// Base of every behaviour attached to a game object, with the lifecycle the frame loop drives.
#pragma once

#include <cstdint>

#include "host/core/Routine.hpp"

namespace host {

class GameObject;
class World;

// Lifecycle, in order (each called on the main thread):
//   Awake       once, the first time the object is active in the hierarchy (at AddComponent when it
//   is) OnEnable    every time the component becomes active and enabled (right after Awake the
//   first time) Start       once, in the frame pass before the component's first Update Update
//   every frame while active and enabled LateUpdate  every frame after updates, routines and tweens
//   OnDisable   when it stops being active and enabled (also before OnDestroy)
//   OnDestroy   once, at the end of the frame in which it or its object was destroyed
// On activation parents are handled before children; within an object, components in the order
// they were added. Routines started by a component stop when it is disabled by deactivating its
// object, or when it is destroyed.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  // The enabled flag of this component alone.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  // Whether Destroy was asked for this component or its object.
  bool IsDestroying() const { return destroying_; }

  // Starts a routine owned by this component; it runs at once up to its first wait.
  RoutineId StartCoroutine(Routine routine);
  // Stops one routine of this component; nothing when it already ended.
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable called without a matching OnDisable yet
  bool destroying_ = false;
  std::uint64_t serial_ = 0;  // creation order, for stable update order
};

}  // namespace host
