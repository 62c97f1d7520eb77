// Object ownership, component passes and deferred destruction.
#include "host/core/World.hpp"

#include <algorithm>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"

namespace host {

// Owns the game objects, runs the component callbacks and destroys objects in two stages. Destroy
// only flags and queues; FlushDestroyed later empties the queues, and DeleteNow runs the final
// callbacks and frees a whole subtree. The flat components_ list holds raw pointers, so entries
// must leave it before their components are freed. Frame passes walk a copy of it, which lets
// callbacks add components, and inPass_ makes DestroyImmediate wait while they run.
World::World() {
  objects_.reserve(256);
  components_.reserve(512);
  pass_.reserve(512);
}

World::~World() {
  // Everything goes, persistent objects included, with the usual callbacks.
  std::vector<GameObject*> roots;
  // Roots are gathered first because DeleteNow erases from objects_; children go with their root.
  for (const auto& o : objects_) {
    if (o->parent_ == nullptr) roots.push_back(o.get());
  }
  for (GameObject* root : roots) DeleteNow(root);
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* object = objects_.back().get();
  if (parent != nullptr) object->SetParent(parent);
  return object;
}

void World::Register(Component* component) {
  component->serial_ = nextSerial_++;
  components_.push_back(component);
}

void World::Activate(Component* component) {
  if (component->destroying_) return;
  if (!component->awoken_) {
    // Set before the call, so activating the component again from inside Awake does not run it
    // twice.
    component->awoken_ = true;
    component->Awake();
  }
  // Checked after Awake, which may itself disable or destroy the component. enableNotified_ pairs
  // the callbacks: OnDisable is sent only after an OnEnable.
  if (component->enabled_ && component->gameObject_->activeInHierarchy() &&
      !component->enableNotified_ && !component->destroying_) {
    component->enableNotified_ = true;
    component->OnEnable();
  }
}

void World::Deactivate(Component* component) {
  if (component->enableNotified_) {
    component->enableNotified_ = false;
    component->OnDisable();
  }
  // Comes after OnDisable, so routines started in that callback are stopped as well.
  Engine::Get().routines().StopAll(component);
}

// Flags the whole subtree at once, so lookups and passes skip it although it stays in memory until
// it is deleted.
void World::MarkDestroy(GameObject* object) {
  object->destroying_ = true;
  for (auto& c : object->components_) c->destroying_ = true;
  for (GameObject* child : object->children_) MarkDestroy(child);
}

void World::Destroy(GameObject* object) {
  if (object == nullptr || object->destroying_) return;
  MarkDestroy(object);
  pendingObjects_.push_back(object);
}

void World::Destroy(Component* component) {
  if (component == nullptr || component->destroying_) return;
  component->destroying_ = true;
  pendingComponents_.push_back(component);
}

void World::DestroyImmediate(GameObject* object) {
  if (object == nullptr) return;
  // The running pass still holds raw pointers to components, so freeing one now could leave it
  // with a dangling pointer.
  if (inPass_) {
    Log::Warning("DestroyImmediate during a frame pass: destroying at the end of the frame");
    Destroy(object);
    return;
  }
  MarkDestroy(object);
  DeleteNow(object);
}

void World::DontDestroyOnLoad(GameObject* object) {
  // The flag goes on the root because UnloadScene tests only roots; the whole tree is therefore
  // kept.
  if (object != nullptr) object->root()->persistent_ = true;
}

void World::UnloadScene() {
  for (const auto& o : objects_) {
    // Destroy only queues, so objects_ does not change during this loop.
    if (o->parent_ == nullptr && !o->persistent_) Destroy(o.get());
  }
  FlushDestroyed();
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

void World::StartAndUpdatePass() {
  inPass_ = true;
  // Components added by callbacks wait for the next pass, since only this copy is walked.
  pass_.assign(components_.begin(), components_.end());
  for (Component* c : pass_) {
    if (!c->destroying_ && !c->started_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  // A separate loop, so every Start of this pass comes before the first Update. A component
  // enabled too late for the first loop has started_ unset and waits.
  for (Component* c : pass_) {
    if (!c->destroying_ && c->started_ && c->isActiveAndEnabled()) c->Update();
  }
  inPass_ = false;
}

void World::LateUpdatePass() {
  inPass_ = true;
  pass_.assign(components_.begin(), components_.end());
  for (Component* c : pass_) {
    // A component created during Update is not started yet, so it gets no LateUpdate in the same
    // frame.
    if (!c->destroying_ && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
  }
  inPass_ = false;
}

void World::BroadcastApplicationPause(bool paused) {
  pass_.assign(components_.begin(), components_.end());
  for (Component* c : pass_) {
    // started_ is not required, so this callback can arrive before Start.
    if (!c->destroying_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void World::BroadcastApplicationFocus(bool focused) {
  pass_.assign(components_.begin(), components_.end());
  for (Component* c : pass_) {
    if (!c->destroying_ && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
  }
}

void World::AddDestroyListener(ObjectListener listener) {
  destroyListeners_.push_back(std::move(listener));
}

void World::FlushDestroyed() {
  // OnDestroy may destroy more; keep going until nothing is pending.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    std::vector<Component*> components;
    // Swapped out so that OnDisable and OnDestroy can queue more without disturbing this loop.
    // Components come before objects, so one queued together with its object is handled before
    // that object is freed.
    components.swap(pendingComponents_);
    for (Component* c : components) {
      GameObject* owner = c->gameObject_;
      if (owner == nullptr ||
          std::find_if(owner->components_.begin(), owner->components_.end(),
                       [c](const auto& p) { return p.get() == c; }) == owner->components_.end()) {
        continue;  // went with its object already
      }
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
      if (c->awoken_) c->OnDestroy();
      // The raw pointer is dropped first; the erase from the owner's list below frees the
      // component.
      components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
      auto& list = owner->components_;
      list.erase(
          std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
          list.end());
    }
    std::vector<GameObject*> objects;
    objects.swap(pendingObjects_);
    for (GameObject* o : objects) {
      // A parent destroyed in the same batch already took this one.
      const bool alive = std::any_of(objects_.begin(), objects_.end(),
                                     [o](const auto& p) { return p.get() == o; });
      if (alive) DeleteNow(o);
    }
  }
}

void World::DeleteNow(GameObject* object) {
  std::vector<GameObject*> subtree;
  subtree.push_back(object);
  // Indexed because the list grows as it is walked. Parents come before children: A with children
  // B and C, and D under B, gives A, B, C, D, and the reverse walks below visit D, C, B, A.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (GameObject* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    (*it)->destroying_ = true;
    for (auto& c : (*it)->components_) {
      c->destroying_ = true;
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
    }
  }
  // A second walk, so the whole subtree has had OnDisable before any OnDestroy runs. Components
  // that never awoke get no OnDestroy.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    for (auto& c : (*it)->components_) {
      if (c->awoken_) c->OnDestroy();
    }
  }
  for (GameObject* node : subtree) {
    // Listeners run while the object still exists, so they can read it.
    for (auto& listener : destroyListeners_) listener(node);
    if (Engine::Exists()) Engine::Get().tweens().KillLinked(node);
  }
  // Only the top object needs unlinking, as its descendants are freed with it.
  if (object->parent_ != nullptr) {
    auto& siblings = object->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
    object->parent_ = nullptr;
  }
  // Must run before objects_ is erased, because the test reads each component's game object.
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [](Component* c) { return c->gameObject_->destroying_; }),
                    components_.end());
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const auto& p) {
                                  return std::find(subtree.begin(), subtree.end(), p.get()) !=
                                         subtree.end();
                                }),
                 objects_.end());
}

}  // namespace host
