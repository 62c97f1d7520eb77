// Draws a cached text texture scaled to a world height.
#include "gameplay/BoardLabel.hpp"

#include <cmath>

#include "host/core/GameObject.hpp"
#include "host/render/DrawContext.hpp"

void BoardLabel::Draw(host::DrawContext& ctx) {
  if (text.empty()) return;
  const float ppu = ctx.PixelsPerUnit();
  const float scaleY = gameObject().lossyScale().y;
  // Rendered at the size it is shown, rounded to a few sizes so the cache stays small.
  int pixelSize = static_cast<int>(std::lround(worldHeight * std::fabs(scaleY) * ppu));
  if (pixelSize < 6) return;
  pixelSize = pixelSize > 64 ? (pixelSize + 7) / 8 * 8 : (pixelSize + 1) / 2 * 2;
  host::TextStyle style;
  style.pixelSize = pixelSize;
  if (maxScreenWidth > 0.0f && fittedFrom_ == pixelSize && fittedText_ == text) {
    style.pixelSize = fittedTo_;
  }
  const host::TextTexture* tex = ctx.text.Acquire(text, style, ctx.frame);
  if (tex == nullptr || tex->texture == nullptr) return;
  const float maxPixels = maxScreenWidth * static_cast<float>(ctx.device.width());
  if (maxScreenWidth > 0.0f && style.pixelSize == pixelSize &&
      static_cast<float>(tex->width) > maxPixels) {
    // Text width grows with the pixel size; one step down to a rounded size is enough.
    int fitted = static_cast<int>(static_cast<float>(pixelSize) * maxPixels /
                                  static_cast<float>(tex->width));
    fitted = fitted > 64 ? fitted / 8 * 8 : fitted / 2 * 2;
    if (fitted < 6) return;
    fittedText_ = text;
    fittedFrom_ = pixelSize;
    fittedTo_ = fitted;
    style.pixelSize = fitted;
    tex = ctx.text.Acquire(text, style, ctx.frame);
    if (tex == nullptr || tex->texture == nullptr) return;
  }
  const host::Vec3 at = ctx.camera.WorldToScreenPoint(gameObject().position());
  float x = at.x - static_cast<float>(tex->width) / 2.0f;
  if (align == host::HAlign::Left) x = at.x;
  if (align == host::HAlign::Right) x = at.x - static_cast<float>(tex->width);
  const host::ScreenRect dst{x, at.y - static_cast<float>(tex->height) / 2.0f,
                             static_cast<float>(tex->width), static_cast<float>(tex->height)};
  host::Color tint = color;
  tint.a *= ctx.alpha;
  ctx.device.DrawTexture(tex->texture, dst, tint);
}
