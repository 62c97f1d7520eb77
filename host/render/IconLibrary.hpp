// The game's vector icons, rendered from their SVG source at each pixel size they are shown at.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "host/core/Singleton.hpp"
#include "host/render/ImageLibrary.hpp"
#include "host/render/Types.hpp"

namespace host {

class IconLibrary : public Singleton<IconLibrary> {
 public:
  // Sizes past this are drawn from the largest rendering, scaled.
  static constexpr int kMaxSide = 512;
  // Renderings kept before the cache starts over (an animated size makes many).
  static constexpr std::size_t kMaxCached = 96;

  IconLibrary() = default;
  IconLibrary(const IconLibrary&) = delete;
  IconLibrary& operator=(const IconLibrary&) = delete;

  // The icon rendered `side` pixels square, made once per size; nullptr (logged once per icon)
  // when its picture cannot be rendered, or for a side under 1.
  Image* At(Icon icon, int side);
  static std::string_view Name(Icon icon);
  // The SVG text of an icon, as built into the game; empty when it has none.
  static std::string_view Source(Icon icon);
  // Renders SVG text `side` pixels square; nullptr when it is not a picture.
  static std::unique_ptr<Image> Render(std::string_view name, std::string_view svg, int side);

  std::size_t cachedCount() const { return cache_.size(); }
  void ReleaseTextures();

 private:
  std::map<std::pair<Icon, int>, std::unique_ptr<Image>> cache_;
  std::map<Icon, bool> failed_;
};

}  // namespace host
