// Shape drawing shared by world sprites and interface sprites.
#include "host/render/Shape.hpp"

#include <algorithm>
#include <cmath>

#include "host/render/IconLibrary.hpp"

namespace host {

// Turns a style, a colour and a world rectangle into at most one draw call on the context's
// device, picked by the style's kind. The rectangle is converted to screen pixels first, and the
// context's alpha is folded into `from` and `to` for the calls that take no alpha of their own. An
// image style without a picture draws nothing.
void DrawShape(DrawContext& ctx, const ShapeStyle& style, Color color, const WorldRect& rect,
               float rotationDegrees) {
  Color from = color;
  from.a *= ctx.alpha;
  Color to = style.gradientColor;
  to.a *= ctx.alpha;
  const ScreenRect r = ctx.ToScreen(rect);
  const bool vertical = style.direction == GradientDirection::Vertical;
  // Screen rotation is clockwise for a positive angle; world rotation is counter-clockwise.
  const float screenDegrees = -rotationDegrees;
  switch (style.kind) {
    case ShapeKind::Solid:
      if (screenDegrees == 0.0f) {
        ctx.device.FillRect(r, from);
      } else {
        ctx.device.FillRotatedRect(r, screenDegrees, from, from, vertical);
      }
      break;
    case ShapeKind::Gradient:
      if (screenDegrees == 0.0f) {
        // The context's alpha is its own argument here, so the unscaled colours go in; `from` and
        // `to` already carry it.
        ctx.device.FillGradient(r, color, style.gradientColor, vertical, ctx.alpha);
      } else {
        ctx.device.FillRotatedRect(r, screenDegrees, from, to, vertical);
      }
      break;
    case ShapeKind::Rounded:
      ctx.device.FillRoundedRect(r, style.cornerRadius * ctx.PixelsPerUnit(), color,
                                 style.gradient ? style.gradientColor : color, vertical, ctx.alpha);
      break;
    case ShapeKind::Image:
      if (style.image != nullptr) {
        ctx.device.DrawTexture(style.image->TextureFor(ctx.device.renderer()), r, from,
                               screenDegrees);
      }
      break;
    case ShapeKind::Icon: {
      // Square icons keep their shape: centred in the rectangle at its shorter side.
      const float side = std::min(std::fabs(r.w), std::fabs(r.h));
      // A 100 by 60 rectangle gives side 60, shifted 20 right and 0 down. A width of -100 shifts
      // it by -80, which still centres the square.
      const ScreenRect square{r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side};
      Image* image = IconLibrary::Instance().At(style.icon, static_cast<int>(std::lround(side)));
      if (image != nullptr) {
        ctx.device.DrawTexture(image->TextureFor(ctx.device.renderer()), square, from,
                               screenDegrees);
      } else {
        // Without an icon image a disc stands in: the corner radius is half the side.
        ctx.device.FillRoundedRect(square, side * 0.5f, color, color, vertical, ctx.alpha);
      }
      break;
    }
  }
}

}  // namespace host
