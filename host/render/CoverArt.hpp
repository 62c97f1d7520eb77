// Cover pictures made from a song's title: the same title always gets the same picture, so pack
// songs and the player's own music look alike without any art shipped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"
#include "host/render/ImageLibrary.hpp"

struct SDL_Surface;

namespace host {

class CoverArt : public Singleton<CoverArt> {
 public:
  static constexpr int kSide = 192;

  CoverArt() = default;
  CoverArt(const CoverArt&) = delete;
  CoverArt& operator=(const CoverArt&) = delete;

  // The cover of `title`, made on first need and kept (sprites hold it; one is 144 KiB, made
  // only for songs shown); nullptr only when no surface could be made.
  Image* For(std::string_view title);
  // Paints a cover `side` pixels square (ARGB8888, rounded corners); the caller frees it.
  static SDL_Surface* Paint(std::string_view title, int side);
  // The seed a title paints from (case and surrounding spaces do not matter).
  static std::uint64_t Seed(std::string_view title);

  void ReleaseTextures();

 private:
  std::map<std::string, std::unique_ptr<Image>, std::less<>> covers_;
};

}  // namespace host
