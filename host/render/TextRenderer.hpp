// Lays out and rasterises UTF-8 text with a font's fallback chain: lines, word wrap, alignment.
#pragma once

#include <string_view>

#include "host/render/FontLibrary.hpp"
#include "host/render/Types.hpp"

struct SDL_Surface;

namespace host {

struct TextStyle {
  FontId font = kReferenceFont;
  int pixelSize = 24;
  int wrapWidth = 0;  // pixels; 0 keeps every paragraph on one line
  HAlign align = HAlign::Left;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

namespace TextRenderer {
// The size the text takes when rendered with this style (pixels).
TextSize Measure(std::string_view utf8, const TextStyle& style);
// White text on a transparent ARGB8888 surface (tint it when drawing); nullptr for empty text or
// when no font face is available. The caller frees the surface.
SDL_Surface* Render(std::string_view utf8, const TextStyle& style);
}  // namespace TextRenderer

}  // namespace host
