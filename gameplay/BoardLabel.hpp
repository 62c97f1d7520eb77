// Text drawn in the board's world space (bonus digits, score, banners), centred on its object.
#pragma once

#include <string>

#include "host/render/Drawable.hpp"
#include "host/render/TextRenderer.hpp"

class BoardLabel : public host::Drawable {
 public:
  std::string text;
  host::Color color = host::Color::White();
  // Height of a line in world units; the pixel size follows the camera's zoom.
  float worldHeight = 0.1f;
  host::HAlign align = host::HAlign::Center;
  bool bold = false;

  void Draw(host::DrawContext& ctx) override;
};
