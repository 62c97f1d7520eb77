// SDL_Renderer backend: hardware renderer in a window (software when that fails) or a software
// renderer on a memory surface for headless runs.
#include "host/render/RenderDevice.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "host/core/Log.hpp"
#include "host/physics/Screen.hpp"

namespace host {
namespace {
SDL_Color ToSdl(Color c) {
  const Rgba8 b = ToRgba8(c);
  return {b.r, b.g, b.b, b.a};
}
}  // namespace

RenderDevice::~RenderDevice() {
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (offscreen_ != nullptr) SDL_FreeSurface(offscreen_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string RenderDevice::OpenWindow(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("No display: ") + SDL_GetError();
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (window_ == nullptr) return std::string("Could not open a window: ") + SDL_GetError();
  Uint32 rflags = SDL_RENDERER_ACCELERATED;
  if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, rflags);
  if (renderer_ == nullptr) {
    Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) return std::string("Could not start drawing: ") + SDL_GetError();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetWindowMinimumSize(window_, 270, 360);
  RefreshSize();
  return {};
}

std::string RenderDevice::OpenOffscreen(int width, int height) {
  offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (offscreen_ == nullptr) return std::string("Could not make a drawing surface: ") + SDL_GetError();
  renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
  if (renderer_ == nullptr) return std::string("Could not start drawing: ") + SDL_GetError();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  RefreshSize();
  return {};
}

bool RenderDevice::RefreshSize() {
  int w = 0;
  int h = 0;
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  const bool changed = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  Screen::SetSize(w, h);
  if (window_ != nullptr) {
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSize(window_, &pw, &ph);
    Screen::SetPixelDensity(pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1.0f);
  } else {
    Screen::SetPixelDensity(1.0f);
  }
  return changed;
}

void RenderDevice::Clear(Color color) {
  const Rgba8 b = ToRgba8(color);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, b.a);
  SDL_RenderClear(renderer_);
}

void RenderDevice::SetClip(const ScreenRect* clip) {
  if (clip == nullptr) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
             static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
  if (r.w <= 0) r.w = 0;
  if (r.h <= 0) r.h = 0;
  SDL_RenderSetClipRect(renderer_, &r);
}

void RenderDevice::FillRect(const ScreenRect& r, Color c) {
  const Rgba8 b = ToRgba8(c);
  if (b.a == 0) return;
  SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, b.a);
  const SDL_FRect fr{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &fr);
}

void RenderDevice::Geometry(int vertexCount, const int* indices, int indexCount) {
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), vertexCount, indices, indexCount);
}

void RenderDevice::FillGradient(const ScreenRect& r, Color from, Color to, bool vertical) {
  FillRotatedRect(r, 0.0f, from, to, vertical);
}

void RenderDevice::FillRotatedRect(const ScreenRect& r, float degrees, Color from, Color to,
                                   bool vertical) {
  const SDL_Color a = ToSdl(from);
  const SDL_Color b = ToSdl(to);
  const float cx = r.x + r.w * 0.5f;
  const float cy = r.y + r.h * 0.5f;
  const float rad = degrees * 3.14159265f / 180.0f;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  const float hx = r.w * 0.5f;
  const float hy = r.h * 0.5f;
  // Corners: top-left, top-right, bottom-right, bottom-left.
  const float lx[4] = {-hx, hx, hx, -hx};
  const float ly[4] = {-hy, -hy, hy, hy};
  vertices_.resize(4);
  for (int i = 0; i < 4; ++i) {
    SDL_Vertex& v = vertices_[static_cast<std::size_t>(i)];
    v.position = {cx + lx[i] * cs - ly[i] * sn, cy + lx[i] * sn + ly[i] * cs};
    const bool second = vertical ? (i >= 2) : (i == 1 || i == 2);
    v.color = second ? b : a;
    v.tex_coord = {0, 0};
  }
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  Geometry(4, kQuad, 6);
}

void RenderDevice::FillRoundedRect(const ScreenRect& r, float radius, Color from, Color to,
                                   bool vertical) {
  radius = std::fmin(radius, std::fmin(r.w, r.h) * 0.5f);
  if (radius <= 0.5f) {
    FillRotatedRect(r, 0.0f, from, to, vertical);
    return;
  }
  constexpr int kSegments = 8;  // per corner
  const SDL_Color a = ToSdl(from);
  const SDL_Color b = ToSdl(to);
  auto colourAt = [&](float x, float y) {
    const float t = vertical ? (r.h > 0 ? (y - r.y) / r.h : 0) : (r.w > 0 ? (x - r.x) / r.w : 0);
    auto mix = [t](Uint8 p, Uint8 q) {
      return static_cast<Uint8>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return SDL_Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
  };
  vertices_.clear();
  indices_.clear();
  const float cx = r.x + r.w * 0.5f;
  const float cy = r.y + r.h * 0.5f;
  vertices_.push_back({{cx, cy}, colourAt(cx, cy), {0, 0}});
  // Corner centres clockwise from top-right, each sweeping its quarter.
  const float ccx[4] = {r.x + r.w - radius, r.x + r.w - radius, r.x + radius, r.x + radius};
  const float ccy[4] = {r.y + radius, r.y + r.h - radius, r.y + r.h - radius, r.y + radius};
  const float startAngle[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  for (int c = 0; c < 4; ++c) {
    for (int s = 0; s <= kSegments; ++s) {
      const float ang = (startAngle[c] + 90.0f * static_cast<float>(s) / kSegments) * 3.14159265f / 180.0f;
      const float x = ccx[c] + std::cos(ang) * radius;
      const float y = ccy[c] + std::sin(ang) * radius;
      vertices_.push_back({{x, y}, colourAt(x, y), {0, 0}});
    }
  }
  const int rim = static_cast<int>(vertices_.size()) - 1;
  for (int i = 0; i < rim; ++i) {
    indices_.push_back(0);
    indices_.push_back(1 + i);
    indices_.push_back(1 + (i + 1) % rim);
  }
  Geometry(static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()));
}

void RenderDevice::DrawTexture(SDL_Texture* texture, const ScreenRect& dst, Color tint,
                               float degrees) {
  if (texture == nullptr) return;
  const Rgba8 b = ToRgba8(tint);
  if (b.a == 0) return;
  SDL_SetTextureColorMod(texture, b.r, b.g, b.b);
  SDL_SetTextureAlphaMod(texture, b.a);
  const SDL_FRect fr{dst.x, dst.y, dst.w, dst.h};
  if (degrees == 0.0f) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &fr);
  } else {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &fr, degrees, nullptr, SDL_FLIP_NONE);
  }
}

void RenderDevice::Present() {
  if (renderer_ != nullptr) SDL_RenderPresent(renderer_);
}

std::string RenderDevice::SaveScreenshot(const std::filesystem::path& path) {
  if (renderer_ == nullptr) return "nothing is being drawn";
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (shot == nullptr) return SDL_GetError();
  std::string error;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
    error = std::string("Could not read the frame: ") + SDL_GetError();
  } else {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The frame is opaque; a PNG with stray alpha would look washed out in viewers.
    SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
    auto* px = static_cast<Uint32*>(shot->pixels);
    for (int y = 0; y < shot->h; ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(px) + y * shot->pitch);
      for (int x = 0; x < shot->w; ++x) row[x] |= 0xFF000000u;
    }
    if (IMG_SavePNG(shot, path.c_str()) != 0) {
      error = std::string("Could not write ") + path.string() + ": " + IMG_GetError();
    }
  }
  SDL_FreeSurface(shot);
  return error;
}

}  // namespace host
