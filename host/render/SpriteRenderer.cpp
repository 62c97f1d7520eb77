// World sprites.
#include "host/render/SpriteRenderer.hpp"

#include <cmath>

#include "host/core/GameObject.hpp"

namespace host {

// Turns an object's position, scale and pivot into a world rectangle, which is drawn in the
// sprite's style with the object's Z rotation.
bool SpriteRenderer::SetImage(const std::filesystem::path& path) {
  Image* image = ImageLibrary::Instance().Load(path);
  if (image == nullptr) return false;
  style.image = image;
  style.kind = ShapeKind::Image;
  return true;
}

WorldRect SpriteRenderer::WorldBounds() const {
  const GameObject& go = gameObject();
  const Vec3 p = go.position();
  const Vec3 s = go.lossyScale();
  // A negative scale would otherwise put the right edge left of x0.
  const float w = size.x * std::fabs(s.x);
  const float h = size.y * std::fabs(s.y);
  // With p.x 5, width 2 and pivot 0.5, x runs from 4 to 6.
  const float x0 = p.x - pivot.x * w;
  const float y0 = p.y - pivot.y * h;
  return {x0, y0, x0 + w, y0 + h};
}

void SpriteRenderer::Draw(DrawContext& ctx) {
  DrawShape(ctx, style, color, WorldBounds(), gameObject().rotationZ());
}

}  // namespace host
