// Brute-force queries: a board holds a few dozen colliders, so a scan beats any tree.
#include "host/physics/Physics2D.hpp"

#include <algorithm>
#include <cmath>

namespace host::Physics2D {
namespace {

// Answers overlap and ray queries by scanning the enabled colliders, filtering by layer mask, then
// testing world bounds computed afresh for each query. OverlapPoint is OverlapArea with both
// corners equal, and Raycast falls back on it when the direction has no length.
bool InMask(const BoxCollider2D* c, std::uint32_t mask) {
  const int layer = c->layer();
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
  // more is undefined.
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Each axis contributes the gap outside the box, or 0 within it: for x from 2 to 4, p.x = 1 gives
// 1. Squared distance is enough for ranking.
float DistanceSq(const Bounds2D& box, Vec2 p) {
  const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
  const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
  return dx * dx + dy * dy;
}

// Orders the corners, since Overlaps needs min not above max.
Bounds2D Area(Vec2 a, Vec2 b) {
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

}  // namespace

BoxCollider2D* OverlapArea(Vec2 a, Vec2 b, std::uint32_t layerMask) {
  const Bounds2D area = Area(a, b);
  BoxCollider2D* best = nullptr;
  float bestDistance = 0.0f;
  for (BoxCollider2D* c : BoxCollider2D::All()) {
    if (!InMask(c, layerMask)) continue;
    const Bounds2D box = c->WorldBounds();
    if (!box.Overlaps(area)) continue;
    const float d = DistanceSq(box, a);
    // Strictly less, so the collider enabled first keeps a tie.
    if (best == nullptr || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

int OverlapAreaAll(Vec2 a, Vec2 b, std::vector<BoxCollider2D*>& out, std::uint32_t layerMask) {
  const Bounds2D area = Area(a, b);
  int count = 0;
  for (BoxCollider2D* c : BoxCollider2D::All()) {
    if (InMask(c, layerMask) && c->WorldBounds().Overlaps(area)) {
      // Earlier contents of `out` stay, while the count covers this call only.
      out.push_back(c);
      ++count;
    }
  }
  return count;
}

BoxCollider2D* OverlapPoint(Vec2 p, std::uint32_t layerMask) {
  return OverlapArea(p, p, layerMask);
}

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
  RaycastHit2D hit;
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (length < 1e-12f) {
    if (BoxCollider2D* c = OverlapPoint(origin, layerMask)) {
      hit.collider = c;
      hit.point = origin;
    }
    return hit;
  }
  // Unit length makes the t values below world distances, comparable with `distance`.
  const Vec2 dir{direction.x / length, direction.y / length};
  for (BoxCollider2D* c : BoxCollider2D::All()) {
    if (!InMask(c, layerMask)) continue;
    const Bounds2D box = c->WorldBounds();
    // Slab test: the entry distance is the latest of the two axis entries.
    float tMin = 0.0f;
    float tMax = distance;
    bool missed = false;
    const float o[2] = {origin.x, origin.y};
    const float d[2] = {dir.x, dir.y};
    const float lo[2] = {box.min.x, box.min.y};
    const float hi[2] = {box.max.x, box.max.y};
    for (int axis = 0; axis < 2 && !missed; ++axis) {
      // Parallel to this axis, the ray can hit only if its origin already lies between the two
      // sides; dividing would be meaningless.
      if (std::fabs(d[axis]) < 1e-12f) {
        missed = o[axis] < lo[axis] || o[axis] > hi[axis];
        continue;
      }
      float t0 = (lo[axis] - o[axis]) / d[axis];
      float t1 = (hi[axis] - o[axis]) / d[axis];
      // A negative direction meets the high side first: from 5 towards 1..3, t is 4 and 2, swapped
      // to 2 and 4.
      if (t0 > t1) std::swap(t0, t1);
      tMin = std::max(tMin, t0);
      tMax = std::min(tMax, t1);
      missed = tMin > tMax;
    }
    if (missed) continue;
    if (hit.collider == nullptr || tMin < hit.distance) {
      hit.collider = c;
      hit.distance = tMin;
      hit.point = {origin.x + dir.x * tMin, origin.y + dir.y * tMin};
    }
  }
  return hit;
}

}  // namespace host::Physics2D
