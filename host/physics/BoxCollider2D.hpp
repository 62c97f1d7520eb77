// Axis-aligned 2D box collider on its object's layer, found by the Physics2D queries.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {

// World-space box: centre, half extents.
struct Bounds2D {
  Vec2 min;
  Vec2 max;
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool Overlaps(const Bounds2D& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y;
  }
};

// The box is `size` local units around `offset`, scaled by the object's world scale; rotation is
// ignored (every box in the game is upright).
class BoxCollider2D : public Component {
 public:
  Vec2 size{1.0f, 1.0f};
  Vec2 offset{};

  Bounds2D WorldBounds() const;
  int layer() const;

  void OnEnable() override;
  void OnDisable() override;

  // Enabled colliders in the order they were enabled.
  static const std::vector<BoxCollider2D*>& All();

 private:
  static std::vector<BoxCollider2D*>& Registry();
};

}  // namespace host
