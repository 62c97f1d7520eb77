// Process-wide singletons: plain objects and component singletons, all torn down by one call.
#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "host/core/Component.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/World.hpp"

namespace host {

namespace detail {
// Registers a teardown action; teardown runs them newest first.
void RegisterSingletonTeardown(std::function<void()> teardown);
std::string DemangledName(const std::type_info& type);
World& CurrentWorld();
}  // namespace detail

// Destroys every singleton and the running engine, so the next access starts from scratch.
void ResetProcessState();

// A plain object created on first access and kept until ResetProcessState.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (instance_ == nullptr) {
      instance_ = new T();
      detail::RegisterSingletonTeardown([] {
        delete instance_;
        instance_ = nullptr;
      });
    }
    return *instance_;
  }
  static bool HasInstance() { return instance_ != nullptr; }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  inline static T* instance_ = nullptr;
};

// A component singleton: the one in the scene, or a new one on a persistent object named after
// the class, created on first access.
template <class T>
class ComponentSingleton : public Component {
 public:
  static T* Instance() {
    if (instance_ != nullptr && !instance_->IsDestroying()) return instance_;
    World& world = detail::CurrentWorld();
    if (T* found = world.FindObjectOfType<T>(true)) {
      instance_ = found;
      return instance_;
    }
    GameObject* object = world.CreateObject(detail::DemangledName(typeid(T)));
    world.DontDestroyOnLoad(object);
    instance_ = object->AddComponent<T>();
    return instance_;
  }
  static bool HasInstance() { return instance_ != nullptr && !instance_->IsDestroying(); }

  ~ComponentSingleton() override {
    if (instance_ == static_cast<Component*>(this)) instance_ = nullptr;
  }

 private:
  inline static T* instance_ = nullptr;
};

template <class T>
class SingletonMono : public ComponentSingleton<T> {};

template <class T>
class MonoSingleton : public ComponentSingleton<T> {};

}  // namespace host
