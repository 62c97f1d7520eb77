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
  // Widest the text may be drawn, as a share of the screen's width (0: no limit); a longer text
  // is drawn smaller so that it fits.
  float maxScreenWidth = 0.0f;

  void Draw(host::DrawContext& ctx) override;

 private:
  // The size a too-wide text was fitted to, kept so that it is measured once, not every frame.
  std::string fittedText_;
  int fittedFrom_ = 0;
  int fittedTo_ = 0;
};
