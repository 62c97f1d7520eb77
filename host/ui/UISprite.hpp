// A picture or shape widget: solid, gradient or rounded rectangle, a PNG image or a vector icon.
#pragma once

#include <filesystem>
#include <string_view>

#include "host/render/Shape.hpp"
#include "host/ui/Widget.hpp"

namespace host {

class UISprite : public Widget {
 public:
  UISprite() { raycastTarget = true; }
  ShapeStyle style;

  void SetSolid(Color c);
  void SetGradient(Color top, Color bottom);
  void SetRounded(Color c, float radius);
  // Shows a PNG (loaded once by path); false, and the shape stays, when it cannot be read.
  bool SetImage(const std::filesystem::path& path);
  // Shows a vector icon, tinted by `tint`, rendered crisp at whatever size it is drawn.
  void SetIcon(Icon icon, Color tint = Color::White());
  // Shows the cover made from a song's title.
  bool SetCover(std::string_view title);
  // Sets the size to the picture's pixel size.
  void MakePixelPerfect();

  void Draw(DrawContext& ctx) override;
};

// A bar filled from the left by `value` (0..1) over its background.
class ProgressBar : public Widget {
 public:
  ProgressBar() { raycastTarget = false; }
  float value() const { return value_; }
  void SetValue(float v);
  Color backgroundColor{0.2f, 0.2f, 0.25f, 1.0f};
  Color fillColor{0.3f, 0.75f, 1.0f, 1.0f};
  float cornerRadius = 0.0f;

  // The filled part in world units.
  WorldRect FillRect() const;
  void Draw(DrawContext& ctx) override;

 private:
  float value_ = 0.0f;
};

}  // namespace host
