// PNG loading through SDL_image.
#include "host/render/ImageLibrary.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "host/core/Log.hpp"

namespace host {

// Takes ownership of the surface, which the destructor frees. A null surface gives a 0 by 0 image
// that never yields a texture.
Image::Image(std::string path, SDL_Surface* surface) : path_(std::move(path)), surface_(surface) {
  if (surface_ != nullptr) {
    width_ = surface_->w;
    height_ = surface_->h;
  }
}

Image::~Image() {
  ReleaseTexture();
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

SDL_Texture* Image::TextureFor(SDL_Renderer* renderer) {
  if (surface_ == nullptr || renderer == nullptr) return nullptr;
  // One texture is kept, for one renderer. A different renderer makes the old texture go and a new
  // one be built from the surface.
  if (texture_ != nullptr && owner_ == renderer) return texture_;
  ReleaseTexture();
  texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
  if (texture_ != nullptr) {
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    // smooth is read only while the texture is being made; a change after that shows once
    // ReleaseTexture has been called and the picture is drawn again.
    if (smooth) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    owner_ = renderer;
  }
  return texture_;
}

void Image::ReleaseTexture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  owner_ = nullptr;
}

ImageLibrary::ImageLibrary() {
  // IMG_Init returns the set of formats that are ready, so the PNG bit has to be picked out.
  imgReady_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!imgReady_) Log::Error(std::string("PNG support failed to start: ") + IMG_GetError());
}

ImageLibrary::~ImageLibrary() {
  // Members are destroyed after this body, so the pictures are cleared by hand to go before
  // IMG_Quit.
  images_.clear();
  if (imgReady_) IMG_Quit();
}

Image* ImageLibrary::Load(const std::filesystem::path& path) {
  // The key is the path as spelled: two spellings of one file are loaded as two pictures.
  const std::string key = path.string();
  if (auto it = images_.find(key); it != images_.end()) return it->second.get();
  SDL_Surface* loaded = imgReady_ ? IMG_Load(key.c_str()) : nullptr;
  std::unique_ptr<Image> image;
  if (loaded == nullptr) {
    Log::Error("Could not load image " + key + ": " + IMG_GetError());
  } else {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted != nullptr) image = std::make_unique<Image>(key, converted);
  }
  Image* raw = image.get();
  images_.emplace(key, std::move(image));  // a failed path stays null: logged once
  return raw;
}

Image* ImageLibrary::LoadFromMemory(const std::string& key, std::string_view png) {
  // A known key returns the picture already held without looking at the new bytes.
  if (auto it = images_.find(key); it != images_.end()) return it->second.get();
  if (!imgReady_ || png.empty() || png.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* in = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  // The 1 makes SDL_image close the stream, even when decoding fails.
  SDL_Surface* loaded = in != nullptr ? IMG_Load_RW(in, 1) : nullptr;
  if (loaded == nullptr) {
    Log::Error("Could not decode picture " + key + ": " + IMG_GetError());
    // Unlike in Load, a failure is not stored, so the same key can be tried again with other
    // bytes.
    return nullptr;
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return nullptr;
  auto image = std::make_unique<Image>(key, converted);
  Image* raw = image.get();
  images_.emplace(key, std::move(image));
  return raw;
}

void ImageLibrary::ReleaseTextures() {
  for (auto& [path, image] : images_) {
    // Paths that failed in Load sit in the map as null entries.
    if (image) image->ReleaseTexture();
  }
}

}  // namespace host
