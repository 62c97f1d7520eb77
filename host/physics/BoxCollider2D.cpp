// Box collider bounds and the list of enabled colliders.
#include "host/physics/BoxCollider2D.hpp"

#include <algorithm>
#include <cmath>

#include "host/core/GameObject.hpp"

namespace host {

// Keeps the list of enabled colliders that the physics queries scan, and computes each box's world
// bounds. The list holds plain pointers, and All hands out the live vector, so enabling or
// disabling a collider while looping over it invalidates the loop.
std::vector<BoxCollider2D*>& BoxCollider2D::Registry() {
  static std::vector<BoxCollider2D*> colliders;
  return colliders;
}

const std::vector<BoxCollider2D*>& BoxCollider2D::All() {
  return Registry();
}

Bounds2D BoxCollider2D::WorldBounds() const {
  const GameObject& go = gameObject();
  const Vec3 scale = go.lossyScale();
  const Vec3 centre = go.TransformPoint({offset.x, offset.y, 0.0f});
  // The absolute value keeps min below max under a mirrored scale: size 2 at scale -3 gives half
  // extent 3.
  const float hx = std::fabs(size.x * scale.x) * 0.5f;
  const float hy = std::fabs(size.y * scale.y) * 0.5f;
  return {{centre.x - hx, centre.y - hy}, {centre.x + hx, centre.y + hy}};
}

int BoxCollider2D::layer() const {
  return gameObject().layer;
}

void BoxCollider2D::OnEnable() {
  Registry().push_back(this);
}

void BoxCollider2D::OnDisable() {
  auto& colliders = Registry();
  colliders.erase(std::remove(colliders.begin(), colliders.end(), this), colliders.end());
}

}  // namespace host
