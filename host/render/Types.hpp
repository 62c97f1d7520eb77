// Small records of the drawing side: rectangles, colours in bytes, alignment and shape kinds.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/core/Math.hpp"

namespace host {

// Rectangle in screen pixels, origin top-left.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};

// Axis-aligned rectangle in world units (y up).
struct WorldRect {
  float xMin = 0.0f;
  float yMin = 0.0f;
  float xMax = 0.0f;
  float yMax = 0.0f;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  bool Contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool Overlaps(const WorldRect& o) const {
    return xMin < o.xMax && xMax > o.xMin && yMin < o.yMax && yMax > o.yMin;
  }
  WorldRect Intersect(const WorldRect& o) const {
    WorldRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax),
                std::min(yMax, o.yMax)};
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
  }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// How a sprite fills its rectangle.
enum class ShapeKind {
  Solid,     // one colour
  Gradient,  // colour to gradientColor
  Rounded,   // solid or gradient with rounded corners (cornerRadius)
  Image,     // a picture loaded from PNG, tinted by the colour
  Icon       // a vector icon rendered at the size it is shown, tinted by the colour
};

// The game's vector icons (content/ui/icons/<name>.svg, built into the game).
enum class Icon { Star, Crown, Diamond, Heart, Coin, Gift, Note, Close };
enum class GradientDirection { Vertical, Horizontal };  // vertical: colour at the top

struct Rgba8 {
  std::uint8_t r, g, b, a;
};

inline std::uint8_t ToByte(float v) {
  const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}
inline Rgba8 ToRgba8(Color c, float alpha = 1.0f) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * alpha)};
}

}  // namespace host
