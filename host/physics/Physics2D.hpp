// 2D physics queries over the enabled box colliders: overlap of an area, point and ray casts.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Math.hpp"
#include "host/physics/BoxCollider2D.hpp"

namespace host {

struct RaycastHit2D {
  BoxCollider2D* collider = nullptr;
  Vec2 point{};
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

namespace Physics2D {
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// The collider on a layer in `layerMask` overlapping the rectangle with corners a and b (any two
// opposite corners). When several overlap, the one nearest to corner a wins (a box holding a
// counts as distance 0); ties go to the collider enabled first. nullptr when none.
BoxCollider2D* OverlapArea(Vec2 a, Vec2 b, std::uint32_t layerMask = kAllLayers);
// Every collider overlapping the rectangle, appended to `out` in enable order; returns the count.
int OverlapAreaAll(Vec2 a, Vec2 b, std::vector<BoxCollider2D*>& out,
                   std::uint32_t layerMask = kAllLayers);
// The collider holding point p (same tie rule).
BoxCollider2D* OverlapPoint(Vec2 p, std::uint32_t layerMask = kAllLayers);
// The first box along the ray from origin, up to `distance`. A zero direction asks which box
// holds the origin (the hit is at the origin, distance 0). A ray starting inside a box hits it
// at once.
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = 1e30f,
                     std::uint32_t layerMask = kAllLayers);
}  // namespace Physics2D

}  // namespace host
