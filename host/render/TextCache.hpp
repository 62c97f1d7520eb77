// Text textures kept by content (font, size, wrap, alignment, text): steady frames render none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/render/TextRenderer.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of this text in this style; rendered on first request, then reused. The pointer
  // stays valid until the end of the frame. nullptr when nothing can be drawn.
  const TextTexture* Acquire(std::string_view text, const TextStyle& style, std::int64_t frame);
  // Frees textures unused for more than `keepFrames` frames, then, while the cache holds more
  // than `capacity` entries or more pixels than its byte budget, the least recently used ones
  // (never one used in `frame`). Call once a frame.
  void Trim(std::int64_t frame, std::size_t capacity = 512, std::int64_t keepFrames = 120);
  void Clear();
  std::size_t size() const { return entries_.size(); }
  // Pixel bytes of the textures held, and the most the cache keeps beyond this frame's texts.
  std::size_t bytes() const { return bytes_; }
  std::size_t byteBudget() const { return byteBudget_; }
  void SetByteBudget(std::size_t bytes) { byteBudget_ = bytes; }
  // A full-screen run at 1080x1920 shows well under 2 MB of text at once; a score that changes
  // with every press makes a new texture each time, so old ones must go by age, not by count.
  static constexpr std::size_t kDefaultByteBudget = 8u << 20;
  // Textures rendered so far (for tests and the benchmark).
  std::uint64_t renders() const { return renders_; }

  static std::uint64_t Key(std::string_view text, const TextStyle& style,
                           std::uint64_t fontGeneration);

 private:
  struct Entry {
    std::string text;
    TextStyle style;
    std::uint64_t generation = 0;
    TextTexture tex;
    std::int64_t lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  static std::size_t Bytes(const TextTexture& tex) {
    return static_cast<std::size_t>(tex.width) * static_cast<std::size_t>(tex.height) * 4;
  }
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t renders_ = 0;
  std::size_t bytes_ = 0;
  std::size_t byteBudget_ = kDefaultByteBudget;
};

}  // namespace host
