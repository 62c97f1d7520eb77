// A tile "picture": how one of its sprites looks (shape style and colour).
#pragma once

#include "host/core/Math.hpp"
#include "host/render/Shape.hpp"
#include "host/render/SpriteRenderer.hpp"

struct TilePicture {
  host::ShapeStyle style;
  host::Color color = host::Color::White();

  void ApplyTo(host::SpriteRenderer& renderer) const {
    const float alpha = renderer.color.a;
    renderer.style = style;
    renderer.color = color;
    renderer.color.a = alpha;
  }
};
