// A sprite in the world: a shape or picture of `size` world units centred on its object.
#pragma once

#include "host/render/Drawable.hpp"
#include "host/render/Shape.hpp"

namespace host {

class SpriteRenderer : public Drawable {
 public:
  Vec2 size{1.0f, 1.0f};   // before the object's scale
  Vec2 pivot{0.5f, 0.5f};  // 0,0 bottom-left .. 1,1 top-right
  Color color = Color::White();
  ShapeStyle style;

  // Shows a PNG picture (loaded once by path); keeps the shape when the file cannot be read.
  bool SetImage(const std::filesystem::path& path);
  WorldRect WorldBounds() const;
  void Draw(DrawContext& ctx) override;
};

}  // namespace host
