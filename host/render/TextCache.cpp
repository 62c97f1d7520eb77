// Content-keyed cache of text textures with age-based eviction.
#include "host/render/TextCache.hpp"

#include <SDL.h>

#include <iterator>

namespace host {
namespace {
// Finds text textures by a hash of their content and style, and renders those it does not hold.
// Acquire stamps each entry with the frame that used it, and Trim reads the stamps to drop stale
// entries first and then the oldest. The byte total follows every insertion and removal, so the
// budget check needs no scan.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
}  // namespace

TextCache::~TextCache() {
  Clear();
}

std::uint64_t TextCache::Key(std::string_view text, const TextStyle& style,
                             std::uint64_t fontGeneration) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h = Mix(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(style.font)));
  h = Mix(h, static_cast<std::uint64_t>(style.pixelSize));
  h = Mix(h, static_cast<std::uint64_t>(style.wrapWidth));
  h = Mix(h, static_cast<std::uint64_t>(style.align));
  h = Mix(h, fontGeneration);
  return h;
}

const TextTexture* TextCache::Acquire(std::string_view text, const TextStyle& style,
                                      std::int64_t frame) {
  if (text.empty() || renderer_ == nullptr) return nullptr;
  const std::uint64_t generation = FontLibrary::Instance().generation();
  const std::uint64_t key = Key(text, style, generation);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    // Different texts can share a hash, so the stored fields must match too before the entry is
    // reused.
    if (e.generation == generation && e.style.font == style.font &&
        e.style.pixelSize == style.pixelSize && e.style.wrapWidth == style.wrapWidth &&
        e.style.align == style.align && e.text == text) {
      e.lastUsed = frame;
      // An entry without a texture remembers a failed render, so the same text is not tried again
      // while the entry stays.
      return e.tex.texture != nullptr ? &e.tex : nullptr;
    }
    // A hash collision: the newer text takes the slot.
    if (e.tex.texture != nullptr) SDL_DestroyTexture(e.tex.texture);
    bytes_ -= Bytes(e.tex);
    entries_.erase(it);
  }
  Entry e;
  e.text.assign(text);
  e.style = style;
  e.generation = generation;
  e.lastUsed = frame;
  if (SDL_Surface* surface = TextRenderer::Render(text, style)) {
    e.tex.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    e.tex.width = surface->w;
    e.tex.height = surface->h;
    SDL_FreeSurface(surface);
    if (e.tex.texture != nullptr) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
  }
  ++renders_;
  // If only the texture creation failed, the size is already set; resetting it makes the entry
  // count as zero bytes.
  if (e.tex.texture == nullptr) e.tex = {};
  bytes_ += Bytes(e.tex);
  auto [slot, inserted] = entries_.emplace(key, std::move(e));
  (void)inserted;
  // Pointers to map elements survive later insertions, even a rehash, and end only when the entry
  // is erased.
  return slot->second.tex.texture != nullptr ? &slot->second.tex : nullptr;
}

void TextCache::Trim(std::int64_t frame, std::size_t capacity, std::int64_t keepFrames) {
  auto drop = [this](auto it) {
    if (it->second.tex.texture != nullptr) SDL_DestroyTexture(it->second.tex.texture);
    bytes_ -= Bytes(it->second.tex);
    return entries_.erase(it);
  };
  for (auto it = entries_.begin(); it != entries_.end();) {
    // At frame 200 with keepFrames 120, an entry last used at 80 stays and one from 79 goes.
    it = frame - it->second.lastUsed > keepFrames ? drop(it) : std::next(it);
  }
  // Still too much (many texts changing at once): oldest first, one scan per texture dropped,
  // so trimming needs no memory of its own.
  while (entries_.size() > capacity || bytes_ > byteBudget_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.lastUsed >= frame) continue;
      if (oldest == entries_.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    }
    // Everything left was used in this frame, so the cache may stay over its limits until a later
    // call.
    if (oldest == entries_.end()) break;
    drop(oldest);
  }
}

void TextCache::Clear() {
  for (auto& [key, e] : entries_) {
    if (e.tex.texture != nullptr) SDL_DestroyTexture(e.tex.texture);
  }
  entries_.clear();
  bytes_ = 0;
}

}  // namespace host
