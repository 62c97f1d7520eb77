// How a sprite looks: a solid, gradient or rounded rectangle, or a tinted picture.
#pragma once

#include "host/render/DrawContext.hpp"
#include "host/render/ImageLibrary.hpp"
#include "host/render/Types.hpp"

namespace host {

struct ShapeStyle {
  ShapeKind kind = ShapeKind::Solid;
  Color gradientColor = Color::White();  // second colour of gradients (rounded ones too)
  bool gradient = false;                 // rounded shapes: use the gradient colour as well
  GradientDirection direction = GradientDirection::Vertical;
  float cornerRadius = 0.0f;  // world units
  Image* image = nullptr;
  Icon icon = Icon::Star;  // ShapeKind::Icon
};

// Draws `style` over `rect` (world units) in `color`, at the context's alpha.
void DrawShape(DrawContext& ctx, const ShapeStyle& style, Color color, const WorldRect& rect,
               float rotationDegrees = 0.0f);

}  // namespace host
