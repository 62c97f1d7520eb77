// A decoded picture in memory (RGBA, top row first), made from downloaded PNG or JPEG bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.hpp"

class Texture2D {
 public:
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba);

  // The picture in `bytes`, or the decoder's reason.
  static Result<std::shared_ptr<Texture2D>> FromImageBytes(std::string_view bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  // Four bytes a pixel: red, green, blue, alpha.
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }
  std::uint32_t PixelAt(int x, int y) const;  // 0xRRGGBBAA

  // The picture as a PNG file's bytes, or nothing when encoding failed.
  std::optional<std::string> EncodeToPNG() const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};
