// Scene objects: hierarchy, active state propagation and the 2D transform chain.
#include "host/core/GameObject.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/World.hpp"

namespace host {
namespace {

// Keeps the scene tree consistent and converts between local and world space. Each object caches
// whether it and its whole ancestor chain are active; SetActive and SetParent refresh that cache
// down the subtree and tell the world which components to activate or deactivate. World position,
// scale and rotation are not stored but computed through the parents on each call. An object owns
// its components but holds only plain pointers to its children.
Vec3 RotateZ(Vec3 v, float degrees) {
  if (degrees == 0.0f) return v;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Under an inactive parent only the own flag changes; the effective state stays false.
  RefreshActive(parent_ == nullptr || parent_->activeInHierarchy_);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Parents before children on activation; children before parents on deactivation.
    if (now) {
      // Loops by index, because a callback may add components or children and reallocate the
      // vector, which would invalidate iterators.
      for (std::size_t i = 0; i < components_.size(); ++i) world_.Activate(components_[i].get());
      for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(true);
    } else {
      for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(false);
      for (std::size_t i = 0; i < components_.size(); ++i) world_.Deactivate(components_[i].get());
    }
    return;
  }
  for (GameObject* child : children_) child->RefreshActive(now);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // Read before unlinking, since position() goes through the current parent_. Only the position
  // can be kept: local rotation and scale stay as they are and now apply under the new parent.
  const Vec3 world = position();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (worldPositionStays) SetPosition(world);
  RefreshActive(parent_ == nullptr || parent_->activeInHierarchy_);
}

// Resolves one name per round: "a/b" looks for a, then for b below it. Among equal names the first
// in child order wins, objects being destroyed are skipped, and an empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* node = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* child : node->children_) {
      if (child->name_ == part && !child->destroying_) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    node = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

GameObject* GameObject::root() {
  GameObject* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node;
}

// Scales, rotates, then moves, and repeats this through each ancestor. With scale 2, rotation 90
// and position (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 GameObject::TransformPoint(Vec3 local) const {
  const Vec3 own = RotateZ(local.Scaled(localScale), localRotationZ) + localPosition;
  return parent_ == nullptr ? own : parent_->TransformPoint(own);
}

// Undoes TransformPoint in reverse order, starting from the root: in the same example (10, 2)
// becomes (0, 2), then (2, 0), then (1, 0).
Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
  const Vec3 inParent = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
  const Vec3 unrotated = RotateZ(inParent - localPosition, -localRotationZ);
  // A zero scale has no inverse, so that axis gives 0 instead of infinity or NaN.
  auto safe = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
  return {safe(unrotated.x, localScale.x), safe(unrotated.y, localScale.y),
          safe(unrotated.z, localScale.z)};
}

Vec3 GameObject::position() const {
  return parent_ == nullptr ? localPosition : parent_->TransformPoint(localPosition);
}

void GameObject::SetPosition(Vec3 world) {
  localPosition = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
}

// Multiplies axis by axis without regard to rotation, so a rotated child under an unevenly scaled
// parent gets only an approximation.
Vec3 GameObject::lossyScale() const {
  return parent_ == nullptr ? localScale : parent_->lossyScale().Scaled(localScale);
}

// A plain sum that is not wrapped: 270 under a parent at 180 gives 450.
float GameObject::rotationZ() const {
  return parent_ == nullptr ? localRotationZ : parent_->rotationZ() + localRotationZ;
}

// The topmost ancestor's flag decides; a child's own persistent_ has no effect.
bool GameObject::IsPersistent() const {
  const GameObject* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node->persistent_;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Must be set before activation, because Awake and OnEnable may already use gameObject().
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  world_.Register(raw);
  if (activeInHierarchy_) world_.Activate(raw);
}

}  // namespace host
