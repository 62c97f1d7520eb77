// SVG rendering through SDL_image, cached per icon and size.
#include "host/render/IconLibrary.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "host/core/Log.hpp"
#include "host/render/IconSources.hpp"

namespace host {

namespace {

// In the order of host::Icon; each is content/ui/icons/<name>.svg.
constexpr std::string_view kNames[] = {"star", "crown", "diamond", "heart",
                                       "coin", "gift",  "note",    "close"};

}  // namespace

std::string_view IconLibrary::Name(Icon icon) {
  const auto at = static_cast<std::size_t>(icon);
  return at < std::size(kNames) ? kNames[at] : std::string_view();
}

std::string_view IconLibrary::Source(Icon icon) {
  return IconSource(Name(icon));
}

// The stream reads svg in place without copying it, so the text must live until the call returns.
// The size check keeps the cast to int from overflowing.
std::unique_ptr<Image> IconLibrary::Render(std::string_view name, std::string_view svg, int side) {
  if (side < 1 || svg.empty() || svg.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  SDL_RWops* in = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* loaded = in != nullptr ? IMG_LoadSizedSVG_RW(in, side, side) : nullptr;
  // The sized SVG loader leaves the stream open, so it is closed here whether or not loading
  // worked.
  if (in != nullptr) SDL_RWclose(in);
  if (loaded == nullptr) return nullptr;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return nullptr;
  // The image takes over the converted surface. The name carries the size, as in "icon:star@48".
  return std::make_unique<Image>("icon:" + std::string(name) + "@" + std::to_string(side),
                                 converted);
}

Image* IconLibrary::At(Icon icon, int side) {
  if (side < 1) return nullptr;
  // Clamped before the key is built, so sides 600 and 800 share the single 512 entry.
  side = std::min(side, kMaxSide);
  const auto key = std::make_pair(icon, side);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
  // A failure at one size stops new renderings of that icon at every size; sizes already cached
  // are still returned above.
  if (failed_[icon]) return nullptr;
  auto image = Render(Name(icon), Source(icon), side);
  if (image == nullptr) {
    failed_[icon] = true;
    Log::Error("Could not render the icon " + std::string(Name(icon)) + ": " + IMG_GetError());
    return nullptr;
  }
  // With 96 renderings held, the next new size empties the whole map. A pointer from At therefore
  // lasts only until a later call renders something new, so ask again for each draw.
  if (cache_.size() >= kMaxCached) cache_.clear();  // textures are remade on the next draw
  return cache_.emplace(key, std::move(image)).first->second.get();
}

void IconLibrary::ReleaseTextures() {
  for (auto& [key, image] : cache_) image->ReleaseTexture();
}

}  // namespace host
