// A named scene object: active flags, parent and children, local transform, components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {

class World;

// Created and owned by the World (World::CreateObject); references and pointers never own it.
// Destroy is deferred to the end of the frame, so pointers stay valid for the rest of the frame.
class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  World& world() const { return world_; }

  // Own flag; the object counts as active only when it and every ancestor are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Re-parents (nullptr: a root). With worldPositionStays the world position is kept.
  void SetParent(GameObject* parent, bool worldPositionStays = false);
  // Direct child by name, or a path "a/b/c" of names; nullptr when absent.
  GameObject* FindChild(std::string_view path) const;
  GameObject* root();

  int layer = 0;
  std::string tag;

  // Transform, relative to the parent. Rotation is about z, in degrees.
  Vec3 localPosition{};
  Vec3 localScale = Vec3::One();
  float localRotationZ = 0.0f;
  Vec3 position() const;         // world position
  void SetPosition(Vec3 world);  // sets localPosition so that position() == world
  Vec3 lossyScale() const;       // world scale (product of the chain)
  float rotationZ() const;       // world rotation
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Adds a component; it wakes (Awake, OnEnable) at once when the object is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroying_) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroying_) out.push_back(t);
    }
    for (GameObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool IsDestroying() const { return destroying_; }
  bool IsPersistent() const;

 private:
  friend class World;
  friend class Component;
  void Attach(std::unique_ptr<Component> component);
  void RefreshActive(bool parentActive);

  World& world_;
  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace host
