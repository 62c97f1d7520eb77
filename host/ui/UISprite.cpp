// Sprite and progress bar widgets.
#include "host/ui/UISprite.hpp"

#include <algorithm>

#include "host/render/CoverArt.hpp"
#include "host/render/DrawContext.hpp"
#include "host/render/ImageLibrary.hpp"

namespace host {

// Draws simple interface shapes through DrawShape. The sprite's setters change only its stored
// style and colour, which Draw reads later, so whatever a setter leaves untouched carries over
// from earlier calls. The progress bar instead builds its style afresh in Draw.
void UISprite::SetSolid(Color c) {
  style.kind = ShapeKind::Solid;
  color = c;
}

void UISprite::SetGradient(Color top, Color bottom) {
  style.kind = ShapeKind::Gradient;
  style.direction = GradientDirection::Vertical;
  color = top;
  style.gradientColor = bottom;
}

void UISprite::SetRounded(Color c, float radius) {
  style.kind = ShapeKind::Rounded;
  style.cornerRadius = radius;
  style.gradient = false;
  color = c;
}

// A failed load returns before anything is changed. The colour is kept either way, unlike in
// SetCover, which sets white.
bool UISprite::SetImage(const std::filesystem::path& path) {
  Image* image = ImageLibrary::Instance().Load(path);
  if (image == nullptr) return false;
  style.image = image;
  style.kind = ShapeKind::Image;
  return true;
}

void UISprite::SetIcon(Icon icon, Color tint) {
  style.kind = ShapeKind::Icon;
  style.icon = icon;
  color = tint;
}

bool UISprite::SetCover(std::string_view title) {
  Image* image = CoverArt::Instance().For(title);
  if (image == nullptr) return false;
  style.image = image;
  style.kind = ShapeKind::Image;
  color = Color::White();  // the picture's own colours
  return true;
}

// Goes by the last picture stored; without one the size stays.
void UISprite::MakePixelPerfect() {
  if (style.image != nullptr) {
    size = {static_cast<float>(style.image->width()), static_cast<float>(style.image->height())};
  }
}

void UISprite::Draw(DrawContext& ctx) {
  DrawShape(ctx, style, color, worldRect());
}

void ProgressBar::SetValue(float v) {
  value_ = std::clamp(v, 0.0f, 1.0f);
}

// Only the right edge moves: for a bar from 50 to 250 and value 0.25 it lands at 50 + 200 * 0.25 =
// 100.
WorldRect ProgressBar::FillRect() const {
  WorldRect r = worldRect();
  r.xMax = r.xMin + r.width() * value_;
  return r;
}

void ProgressBar::Draw(DrawContext& ctx) {
  ShapeStyle s;
  s.kind = cornerRadius > 0.0f ? ShapeKind::Rounded : ShapeKind::Solid;
  s.cornerRadius = cornerRadius;
  DrawShape(ctx, s, backgroundColor, worldRect());
  if (value_ > 0.0f) DrawShape(ctx, s, fillColor, FillRect());
}

}  // namespace host
