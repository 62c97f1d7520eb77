// Owns every game object of the running game; drives the component passes and deferred destroy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "host/core/GameObject.hpp"

namespace host {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new active object, a root unless a parent is given.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Marks the object (and its subtree) or the component for destruction at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys now; only outside the component passes.
  void DestroyImmediate(GameObject* object);
  // Keeps the root of `object` alive across scene unloads.
  void DontDestroyOnLoad(GameObject* object);
  // Destroys every object not kept by DontDestroyOnLoad (a scene change).
  void UnloadScene();

  // The first active object with this name (as the engine's find does); nullptr when none.
  GameObject* Find(std::string_view name) const;
  // Any object with this name, active or not.
  GameObject* FindIncludingInactive(std::string_view name) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroying_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::size_t ComponentCount() const { return components_.size(); }

  // Frame passes, called by the engine in frame order.
  void StartAndUpdatePass();
  void LateUpdatePass();
  void FlushDestroyed();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationFocus(bool focused);

  // Called for every object just before it is deleted (tweens drop targets, colliders unregister).
  using ObjectListener = std::function<void(GameObject*)>;
  void AddDestroyListener(ObjectListener listener);

 private:
  friend class GameObject;
  friend class Component;
  void Register(Component* component);
  void Activate(Component* component);
  void Deactivate(Component* component);
  void MarkDestroy(GameObject* object);
  void DeleteNow(GameObject* object);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pass_;
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  std::vector<ObjectListener> destroyListeners_;
  std::uint64_t nextSerial_ = 1;
  bool inPass_ = false;
};

}  // namespace host
