// Pictures loaded from PNG files, kept by path; their textures are made when first drawn.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace host {

class Image {
 public:
  Image(std::string path, SDL_Surface* surface);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& path() const { return path_; }
  // The picture's pixels (ARGB8888), owned by the image.
  SDL_Surface* surface() const { return surface_; }
  // Drawn scaled with a linear filter (pictures shown at many sizes) rather than to the pixel.
  bool smooth = false;
  // The texture for this renderer, made on first use.
  SDL_Texture* TextureFor(SDL_Renderer* renderer);
  void ReleaseTexture();

 private:
  std::string path_;
  SDL_Surface* surface_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Renderer* owner_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

class ImageLibrary : public Singleton<ImageLibrary> {
 public:
  ImageLibrary();
  ~ImageLibrary();
  ImageLibrary(const ImageLibrary&) = delete;
  ImageLibrary& operator=(const ImageLibrary&) = delete;

  // The picture at `path` (a PNG), loaded once; nullptr (and one logged error) when unreadable.
  Image* Load(const std::filesystem::path& path);
  // A picture decoded from PNG bytes, kept under `key` (a new key each time: pictures already
  // handed out are never replaced); nullptr when the bytes are not a picture.
  Image* LoadFromMemory(const std::string& key, std::string_view png);
  // Drops every texture (the renderer is going away); the pictures stay.
  void ReleaseTextures();

 private:
  std::map<std::string, std::unique_ptr<Image>> images_;
  bool imgReady_ = false;
};

}  // namespace host
