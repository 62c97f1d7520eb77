// Labels: text resolution and aligned drawing through the text cache.
#include "host/ui/Label.hpp"

#include <cmath>

#include "host/render/DrawContext.hpp"
#include "host/render/TextRenderer.hpp"
#include "host/ui/Localization.hpp"

namespace host {

// Resolves a label's text, plain or looked up by key, and draws it through the text cache, aligned
// inside the widget's rectangle. SetText, SetData and SetKey change what is stored, and a key
// stays until plain text replaces it. Before text() or Draw uses the text, Refresh compares the
// label's generation with that of Localization and looks the key up again when they differ, so
// labels follow a language switch without subscribing to it.
Label* Label::Make(GameObject* parent, const char* name, Vec2 pos, float fontSize, Vec2 box,
                   Color colour) {
  auto* l = ui::Create<Label>(parent, name);
  l->fontSize = fontSize;
  l->size = box;
  l->color = colour;
  l->gameObject().localPosition = {pos.x, pos.y, 0};
  return l;
}

Label::Label() {
  raycastTarget = false;
}

void Label::SetText(std::string_view text) {
  // Without a key Refresh does nothing, so a later language switch cannot overwrite the plain
  // text.
  key_.clear();
  data_ = false;
  if (text_ != text) text_.assign(text);
}

void Label::SetData(std::string_view text) {
  SetText(text);
  data_ = true;
}

void Label::SetKey(std::string_view key) {
  data_ = false;
  if (key_ == key && localisedGeneration_ == Localization::Instance().generation()) return;
  key_.assign(key);
  // Forgets the last lookup, which belonged to the old key; otherwise Refresh would take the text
  // as current and keep it.
  localisedGeneration_ = 0;
  Refresh();
}

void Label::Refresh() {
  if (key_.empty()) return;
  Localization& loc = Localization::Instance();
  if (localisedGeneration_ == loc.generation()) return;
  localisedGeneration_ = loc.generation();
  const std::string& value = loc.Get(key_);
  if (text_ != value) text_ = value;
}

const std::string& Label::text() {
  Refresh();
  return text_;
}

Vec2 Label::PreferredSize(float maxWidth) {
  // Measured at a fixed resolution and scaled, so the answer does not depend on the window.
  constexpr float kMeasureScale = 2.0f;
  TextStyle style;
  style.font = font;
  // A font size of 28 is measured at 56 pixels and a maxWidth of 100 wraps at 200; the result is
  // halved again.
  style.pixelSize = static_cast<int>(std::lround(fontSize * kMeasureScale));
  style.wrapWidth = maxWidth > 0.0f ? static_cast<int>(maxWidth * kMeasureScale) : 0;
  style.align = align;
  const TextSize s = TextRenderer::Measure(text(), style);
  return {static_cast<float>(s.width) / kMeasureScale,
          static_cast<float>(s.height) / kMeasureScale};
}

void Label::Draw(DrawContext& ctx) {
  Refresh();
  if (text_.empty()) return;
  const ScreenRect r = ctx.ToScreen(worldRect());
  const float scale = std::fabs(gameObject().lossyScale().y);
  TextStyle style;
  style.font = font;
  const float exact = fontSize * scale * ctx.PixelsPerUnit();
  style.pixelSize = static_cast<int>(std::lround(exact));
  // Also covers a scale of zero, which would make the division by `exact` below invalid.
  if (style.pixelSize < 1) return;
  // Wrap where the exact size would, so rounding the font size never moves a line break.
  const float rounding = static_cast<float>(style.pixelSize) / exact;
  // An exact size of 19.6 is drawn at 20, so a box 100 pixels wide wraps at 102.
  style.wrapWidth = wrap ? static_cast<int>(std::floor(r.w * rounding)) : 0;
  style.align = align;
  const TextTexture* tex = ctx.text.Acquire(text_, style, ctx.frame);
  if (tex == nullptr) return;
  float w = static_cast<float>(tex->width);
  float h = static_cast<float>(tex->height);
  // Only ever scales down, and by one factor for both axes: a 300 pixel line in a 200 pixel box is
  // drawn at two thirds of its width and height.
  if (shrinkToFit && r.w > 0 && w > r.w) {
    const float k = r.w / w;
    w *= k;
    h *= k;
  }
  ScreenRect dst{r.x, r.y, w, h};
  if (align == HAlign::Center) dst.x = r.x + (r.w - w) * 0.5f;
  if (align == HAlign::Right) dst.x = r.x + r.w - w;
  if (valign == VAlign::Middle) dst.y = r.y + (r.h - h) * 0.5f;
  if (valign == VAlign::Bottom) dst.y = r.y + r.h - h;
  // Whole pixels keep the glyph texture from being sampled between pixels, which would blur it.
  dst.x = std::round(dst.x);
  dst.y = std::round(dst.y);
  Color tint = color;
  tint.a *= ctx.alpha;
  ctx.device.DrawTexture(tex->texture, dst, tint);
}

}  // namespace host
