// SDL_Renderer backend: hardware renderer in a window (software when that fails) or a software
// renderer on a memory surface for headless runs.
#include "host/render/RenderDevice.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/core/Log.hpp"
#include "host/physics/Screen.hpp"

namespace host {
namespace {
// Draws rectangles, gradients and textures through one SDL renderer, which OpenWindow or
// OpenOffscreen has to make first. Both end in RefreshSize, which reads the output size in pixels,
// keeps it for cropping and screenshots, and passes it to Screen. Gradients and rounded shapes go
// from FillRoundedRect to ShapeTexture, which paints them pixel by pixel on first use and keeps
// the texture in a cache. Present advances the frame counter that dates the cache entries, and
// TrimShapes picks what to free by those dates.
SDL_Color ToSdl(Color c) {
  const Rgba8 b = ToRgba8(c);
  return {b.r, b.g, b.b, b.a};
}

// The smallest window in points. The two placement functions below and the minimum size given to
// SDL share these values, so a computed place is never smaller than the window may be.
constexpr int kMinWindowWidth = 270;
constexpr int kMinWindowHeight = 360;
}  // namespace

// Works from the height, then from the width if that came out too wide. A usable area of 1920 x
// 1080 gives height 972 and width 546, at x 687 and y 54. An area of 400 x 1000 gives 900 and 506
// first; 506 is over 360, so the width becomes 360 and the height 640.
WindowPlace FirstWindowPlace(const WindowPlace& usable) {
  WindowPlace place;
  place.height = std::max(kMinWindowHeight, usable.height * 9 / 10);
  place.width = place.height * 9 / 16;
  if (place.width > usable.width * 9 / 10) {
    place.width = std::max(kMinWindowWidth, usable.width * 9 / 10);
    place.height = std::max(kMinWindowHeight, std::min(place.height, place.width * 16 / 9));
  }
  place.x = usable.x + (usable.width - place.width) / 2;
  place.y = usable.y + (usable.height - place.height) / 2;
  return place;
}

WindowPlace FitWindowPlace(const WindowPlace& remembered, const WindowPlace& usable) {
  if (remembered.width <= 0 || remembered.height <= 0) return FirstWindowPlace(usable);
  WindowPlace place = remembered;
  // The upper limit is raised to at least the minimum because std::clamp needs its low bound not
  // to exceed its high one, which a very small desktop would otherwise break.
  place.width = std::clamp(place.width, kMinWindowWidth, std::max(kMinWindowWidth, usable.width));
  place.height =
      std::clamp(place.height, kMinWindowHeight, std::max(kMinWindowHeight, usable.height));
  // Keep the whole window on the usable area, so its title bar can always be reached.
  place.x =
      std::clamp(place.x, usable.x, std::max(usable.x, usable.x + usable.width - place.width));
  // The size has to be settled before the position, since the furthest allowed position depends on
  // it. With a usable width of 1920, a 540 wide window remembered at x 2500 moves to 1380. A
  // window larger than the area lands on its top left corner.
  place.y =
      std::clamp(place.y, usable.y, std::max(usable.y, usable.y + usable.height - place.height));
  return place;
}

// Frees in reverse order of dependence: textures belong to the renderer, and the renderer draws
// into the window or the offscreen surface. Each handle is checked, so a device whose opening
// failed halfway is cleaned up here too.
RenderDevice::~RenderDevice() {
  for (auto& [key, e] : shapes_) SDL_DestroyTexture(e.texture);
  shapes_.clear();
  shapeBytes_ = 0;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (offscreen_ != nullptr) SDL_FreeSurface(offscreen_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string RenderDevice::OpenWindow(const WindowOptions& options) {
  // Without any display to talk to, asking the video drivers only produces noise.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  // A variable that is set but empty counts as missing. SDL_VIDEODRIVER alone is enough to go on,
  // so a driver chosen by name is still tried without a display.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    return "No display (DISPLAY and WAYLAND_DISPLAY are not set)";
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The click that brings the window forward is a press too: without this the X11 driver drops
  // it, and the player's first tap on a button does nothing.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("No display: ") + SDL_GetError();
  // Set only after the start succeeded, so the destructor's SDL_QuitSubSystem matches exactly one
  // successful init.
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect bounds{0, 0, 0, 0};
  // Display 0 is the one measured. If it reports nothing useful, 1280 x 720 is assumed, from which
  // FirstWindowPlace makes a window of 364 x 648.
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    bounds = {0, 0, 1280, 720};
  }
  const WindowPlace usable{bounds.x, bounds.y, bounds.w, bounds.h};
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int width = options.width;
  int height = options.height;
  // A given place wins over width and height. Without one, a single size of 0 or less is enough to
  // have both replaced, and the window stays centred because x and y keep SDL's centring value.
  if (options.place) {
    const WindowPlace place = FitWindowPlace(*options.place, usable);
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
  } else if (width <= 0 || height <= 0) {
    const WindowPlace place = FirstWindowPlace(usable);
    width = place.width;
    height = place.height;
  }
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (window_ == nullptr) return std::string("Could not open a window: ") + SDL_GetError();
  // Software drawing goes straight to the window's own surface, not through an OpenGL
  // framebuffer (which, on a machine without a graphics card, is a second software renderer).
  if (!options.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (options.accelerated) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  // The error text is read before the second attempt, which could overwrite it. The software
  // renderer is the last resort; if it fails as well, the window stays open until the destructor
  // closes it.
  if (renderer_ == nullptr && options.accelerated) {
    Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                 "); drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) return std::string("Could not start drawing: ") + SDL_GetError();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  RefreshSize();
  return {};
}

// The desktop variant of full screen keeps the monitor's mode, so the output size is likely to
// differ from the window's and is read again at once.
std::string RenderDevice::SetFullscreen(bool on) {
  if (window_ == nullptr) return "No window";
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return std::string("Full screen cannot be changed: ") + SDL_GetError();
  }
  RefreshSize();
  return {};
}

void RenderDevice::SetPlace(const WindowPlace& place) {
  if (window_ == nullptr) return;
  SDL_SetWindowSize(window_, place.width, place.height);
  SDL_SetWindowPosition(window_, place.x, place.y);
  RefreshSize();
}

// The desktop full screen flag contains the plain full screen bit, so this one test recognises
// both kinds.
bool RenderDevice::IsFullscreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::optional<WindowPlace> RenderDevice::Place() const {
  if (window_ == nullptr) return std::nullopt;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // In these states the position and size are not those of the plain window, so nothing is
  // returned and a caller cannot remember them by mistake. Maximised counts here too.
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
    return std::nullopt;
  }
  WindowPlace place;
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.width, &place.height);
  return place;
}

// window_ stays null on this path, which makes RefreshSize report a pixel density of 1 and
// SetFullscreen answer with an error.
std::string RenderDevice::OpenOffscreen(int width, int height) {
  offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (offscreen_ == nullptr)
    return std::string("Could not make a drawing surface: ") + SDL_GetError();
  renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
  if (renderer_ == nullptr) return std::string("Could not start drawing: ") + SDL_GetError();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  RefreshSize();
  return {};
}

// On failure the old size stays and false is returned, the same answer as for an unchanged size.
// Screen is told the size after each successful read, changed or not.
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
    // Pixels per window point: a 540 point wide window with 1080 pixels of output gives 2. A width
    // of 0 falls back to 1 instead of dividing by zero.
    Screen::SetPixelDensity(pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1.0f);
  } else {
    Screen::SetPixelDensity(1.0f);
  }
  return changed;
}

void RenderDevice::Clear(Color color) {
  const Rgba8 b = ToRgba8(color);
  // The clip is lifted as well, so drawing after a clear starts out unrestricted.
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
  // A negative size becomes an empty rectangle, which is still handed over; only a null pointer
  // means no clipping.
  if (r.w <= 0) r.w = 0;
  if (r.h <= 0) r.h = 0;
  SDL_RenderSetClipRect(renderer_, &r);
}

void RenderDevice::FillRect(const ScreenRect& r, Color c) {
  const Rgba8 b = ToRgba8(c);
  if (b.a == 0) return;
  // Opaque fills need no blending (much faster in software).
  SDL_SetRenderDrawBlendMode(renderer_, b.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, b.a);
  const SDL_FRect fr{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &fr);
  // Blending is the mode the device was opened with, and Geometry draws without setting one, so an
  // opaque fill must not leave it switched off.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Reads the shared vertices_ buffer, so the caller fills at least vertexCount entries first.
// Without a texture the vertex colours alone are blended across the triangles.
void RenderDevice::Geometry(int vertexCount, const int* indices, int indexCount) {
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), vertexCount, indices, indexCount);
}

// With radius 0 the rounded path bakes a strip one pixel thick and stretches it, or makes a plain
// fill when both colours are equal.
void RenderDevice::FillGradient(const ScreenRect& r, Color from, Color to, bool vertical,
                                float alpha) {
  FillRoundedRect(r, 0.0f, from, to, vertical, alpha);
}

// Returns the cached texture for these exact values or bakes it now; null when SDL cannot make
// one. The cache owns the result, so callers copy from it at once and neither destroy nor keep it,
// as a later call may free it.
SDL_Texture* RenderDevice::ShapeTexture(int w, int h, int radius, Rgba8 from, Rgba8 to,
                                        bool vertical, ShapePart part) {
  auto pack = [](Rgba8 c) {
    return (static_cast<std::uint64_t>(c.r) << 24) | (static_cast<std::uint64_t>(c.g) << 16) |
           (static_cast<std::uint64_t>(c.b) << 8) | c.a;
  };
  // Folds every property of the shape into one 64-bit key. Two different shapes can still meet on
  // the same key, which is why a hit is compared field by field before it is used.
  std::uint64_t key = static_cast<std::uint64_t>(w) * 0x9E3779B1ull;
  key ^= (static_cast<std::uint64_t>(h) << 20) ^ (static_cast<std::uint64_t>(radius) << 40);
  key = key * 1099511628211ull ^ pack(from);
  key = key * 1099511628211ull ^ pack(to);
  key = key * 1099511628211ull ^ (vertical ? 1u : 2u);
  key = key * 1099511628211ull ^ static_cast<std::uint64_t>(part);
  auto same = [&](const ShapeEntry& e) {
    return e.w == w && e.h == h && e.radius == radius && pack(e.from) == pack(from) &&
           pack(e.to) == pack(to) && e.vertical == vertical && e.part == part;
  };
  if (auto it = shapes_.find(key); it != shapes_.end()) {
    if (same(it->second)) {
      // The date of last use protects the texture from TrimShapes for the rest of this frame.
      it->second.lastUsed = frame_;
      return it->second.texture;
    }
    // Another shape holds this key, so it makes way. Its bytes are taken off first, or the running
    // total would drift from what the cache really holds.
    shapeBytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    shapes_.erase(it);
  }
  // The part's pixels are the whole shape's pixels at these places.
  int tw = w;
  // A vertical 100 x 400 shape with radius 12 becomes caps of 100 x 24 and a strip of 1 x 376:
  // about 11 kB together, where the whole shape would take 160 kB.
  int th = h;
  if (part == ShapePart::Caps) th = 2 * radius;
  if (part == ShapePart::Strip) {
    tw = vertical ? 1 : w;
    th = vertical ? h - 2 * radius : 1;
  }
  auto sourceX = [&](int x) { return part == ShapePart::Strip && vertical ? w / 2 : x; };
  // Turns a texture row into a row of the full shape. With height 400 and radius 12, caps row 11
  // is shape row 11, but row 12 jumps to 388, the first of the bottom twelve.
  auto sourceY = [&](int y) {
    if (part == ShapePart::Caps) return y < radius ? y : h - 2 * radius + y;
    if (part == ShapePart::Strip) return vertical ? radius + y : radius;
    return y;
  };
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  const float rad = static_cast<float>(radius);
  for (int ty = 0; ty < th; ++ty) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + ty * surface->pitch);
    const int y = sourceY(ty);
    for (int tx = 0; tx < tw; ++tx) {
      const int x = sourceX(tx);
      // The position along the gradient is measured on the full shape, not on the part, so caps
      // and strip meet without a step in colour. Dividing by the size less one gives the last
      // pixel exactly the end colour; a size of 1 would divide by zero and takes 0.
      const float t = vertical ? (h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f)
                               : (w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f);
      float coverage = 1.0f;
      if (radius > 0) {
        // Distance from the pixel centre to the nearest corner circle's centre, corners only.
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        const float cx =
            px < rad ? rad : (px > static_cast<float>(w) - rad ? static_cast<float>(w) - rad : px);
        const float cy =
            py < rad ? rad : (py > static_cast<float>(h) - rad ? static_cast<float>(h) - rad : py);
        const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
        // Smooths the edge over about one pixel. With radius 12, pixel (0, 0) is 16.3 from the
        // circle's centre and gets 0, while pixel (3, 3) at 12.02 gets 0.48. Strip pixels lie
        // between the corners and come out as 1.
        coverage = std::fmin(1.0f, std::fmax(0.0f, rad + 0.5f - d));
      }
      auto mix = [t](Uint8 a, Uint8 b) {
        return static_cast<float>(a) + (static_cast<float>(b) - a) * t;
      };
      // Coverage scales the alpha only. SDL's blend mode multiplies the colour by alpha itself, so
      // scaling the colour here as well would leave dark rims.
      const auto a = static_cast<Uint32>(std::lround(mix(from.a, to.a) * coverage));
      const auto r = static_cast<Uint32>(std::lround(mix(from.r, to.r)));
      const auto g = static_cast<Uint32>(std::lround(mix(from.g, to.g)));
      const auto b = static_cast<Uint32>(std::lround(mix(from.b, to.b)));
      row[tx] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++shapeRenders_;
  const std::size_t bytes = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4;
  // Stamped with the current frame, so the trim two lines on cannot free the texture that is about
  // to be returned.
  shapes_[key] = ShapeEntry{texture, w, h, radius, from, to, vertical, part, bytes, frame_};
  shapeBytes_ += bytes;
  if (shapes_.size() > 256 || shapeBytes_ > kShapeBudgetBytes) TrimShapes();
  return texture;
}

// Works in two passes: first whatever has gone unused for more than 120 frames, about two seconds
// at 60 a second, then by age if the bytes are still over budget. Too many entries alone start
// only the first pass.
void RenderDevice::TrimShapes() {
  auto drop = [this](auto it) {
    shapeBytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    return shapes_.erase(it);
  };
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    it = frame_ - it->second.lastUsed > 120 ? drop(it) : std::next(it);
  }
  if (shapeBytes_ <= kShapeBudgetBytes) return;
  // Still too big (many shapes of one moment, such as tiles of ever new lengths): the least
  // recently used go first, never one drawn in this frame.
  std::vector<std::pair<std::int64_t, std::uint64_t>> byAge;
  byAge.reserve(shapes_.size());
  for (const auto& [key, entry] : shapes_) byAge.emplace_back(entry.lastUsed, key);
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [lastUsed, key] : byAge) {
    // The list runs from oldest to newest, so the first entry used in this frame means the rest
    // were as well. The cache may therefore stay over budget while one frame needs that much.
    if (shapeBytes_ <= kShapeBudgetBytes || lastUsed >= frame_) break;
    drop(shapes_.find(key));
  }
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
    // The usual rotation, clockwise because y grows downwards. For a 40 x 20 rectangle turned by
    // 90 degrees, the top right corner (20, -10) goes to (10, 20) from the centre.
    v.position = {cx + lx[i] * cs - ly[i] * sn, cy + lx[i] * sn + ly[i] * cs};
    // The end colour belongs to the bottom corners or the right ones as they were before turning,
    // so the gradient turns with the quad.
    const bool second = vertical ? (i >= 2) : (i == 1 || i == 2);
    v.color = second ? b : a;
    v.tex_coord = {0, 0};
  }
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  Geometry(4, kQuad, 6);
}

void RenderDevice::FillRoundedRect(const ScreenRect& full, float radius, Color from, Color to,
                                   bool vertical, float alpha) {
  // A shape larger than the whole surface is cut to it first, with the gradient's colours taken
  // at the cut, so no texture is ever baked larger than the screen. Smaller shapes are baked
  // whole, so tiles sliding in keep their rounded corners.
  ScreenRect r = full;
  const bool huge = full.w * full.h > static_cast<float>(width_) * static_cast<float>(height_);
  const float x0 = std::fmax(full.x, 0.0f);
  const float y0 = std::fmax(full.y, 0.0f);
  const float x1 = std::fmin(full.x + full.w, static_cast<float>(width_));
  const float y1 = std::fmin(full.y + full.h, static_cast<float>(height_));
  if (huge && width_ > 0 && height_ > 0 &&
      (x0 > full.x || y0 > full.y || x1 < full.x + full.w || y1 < full.y + full.h)) {
    if (x1 <= x0 || y1 <= y0) return;
    const float span = vertical ? full.h : full.w;
    // Shares of the full length at which the cut falls. A shape 5000 high at y -1000 on a surface
    // 1920 high keeps 0.2 to 0.584 of its gradient.
    const float t0 = span > 0.0f ? ((vertical ? y0 - full.y : x0 - full.x) / span) : 0.0f;
    const float t1 = span > 0.0f ? ((vertical ? y1 - full.y : x1 - full.x) / span) : 1.0f;
    const Color a = Lerp(from, to, t0);
    const Color b = Lerp(from, to, t1);
    from = a;
    to = b;
    r = {x0, y0, x1 - x0, y1 - y0};
    radius = 0.0f;  // the cut corners are off the surface
  }
  const int w = static_cast<int>(std::lround(r.w));
  const int h = static_cast<int>(std::lround(r.h));
  if (w <= 0 || h <= 0) return;
  // The radius is held to half the shorter side. Rounding can still push it over: a height of 21
  // gives 10.5, then 11, and a middle of -1, which the test for less than 2 sends to the whole
  // bake.
  const int rad = static_cast<int>(std::lround(std::fmin(radius, std::fmin(r.w, r.h) * 0.5f)));
  const bool solid = from == to;
  if (solid && rad <= 0) {
    Color c = from;
    c.a *= alpha;
    FillRect(r, c);
    return;
  }
  // Colours are baked in (an untinted copy is the software renderer's fast path); a fade only
  // changes the copy's alpha, so it reuses the same texture.
  const Color tint{1.0f, 1.0f, 1.0f, alpha};
  // Place and size are whole pixels, so the caps are copied one to one and their smoothed edges
  // are not resampled.
  const float x = std::round(r.x);
  const float y = std::round(r.y);
  const Rgba8 a = ToRgba8(from);
  const Rgba8 b = ToRgba8(to);
  const int middle = h - 2 * rad;
  if (rad > 0 && middle < 2) {
    SDL_Texture* whole = ShapeTexture(w, h, rad, a, b, vertical, ShapePart::Whole);
    DrawTexture(whole, {x, y, static_cast<float>(w), static_cast<float>(h)}, tint);
    return;
  }
  SDL_Texture* strip = ShapeTexture(w, h, rad, a, b, vertical, ShapePart::Strip);
  // An opaque strip is stretched without blending: the software renderer's plain stretch is
  // several times faster than its blending one, and a backdrop covers the whole screen.
  const bool opaque = a.a == 255 && b.a == 255 && ToRgba8(tint).a == 255;
  if (strip != nullptr) {
    // The mode is set on each use because the texture is shared: the same strip may have been
    // drawn during a fade and still be set to blend.
    SDL_SetTextureBlendMode(strip, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  DrawTexture(strip,
              {x, y + static_cast<float>(rad), static_cast<float>(w), static_cast<float>(middle)},
              tint);
  // Without corners the middle is the full height, so the strip has already drawn the entire
  // shape.
  if (rad == 0) return;
  SDL_Texture* caps = ShapeTexture(w, h, rad, a, b, vertical, ShapePart::Caps);
  const SDL_Rect top{0, 0, w, rad};
  // The bottom rows start right below the top ones in the caps texture, at row rad, although they
  // are drawn at h - rad.
  const SDL_Rect bottom{0, rad, w, rad};
  DrawTexturePart(caps, top, {x, y, static_cast<float>(w), static_cast<float>(rad)}, tint);
  DrawTexturePart(
      caps, bottom,
      {x, y + static_cast<float>(h - rad), static_cast<float>(w), static_cast<float>(rad)}, tint);
}

void RenderDevice::DrawTexturePart(SDL_Texture* texture, const SDL_Rect& src, const ScreenRect& dst,
                                   Color tint) {
  if (texture == nullptr) return;
  const Rgba8 b = ToRgba8(tint);
  if (b.a == 0) return;
  // Tint and alpha stay on a texture after a copy, and cached ones are shared between draws, so
  // both are set anew here.
  SDL_SetTextureColorMod(texture, b.r, b.g, b.b);
  SDL_SetTextureAlphaMod(texture, b.a);
  const SDL_FRect fr{dst.x, dst.y, dst.w, dst.h};
  SDL_RenderCopyF(renderer_, texture, &src, &fr);
}

void RenderDevice::DrawTexture(SDL_Texture* texture, const ScreenRect& dst, Color tint,
                               float degrees) {
  // A null texture is skipped quietly, so a shape that could not be baked goes undrawn and the
  // frame carries on.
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
  // Counts even without a renderer. This number is the clock for the cache, so its ages are in
  // presented frames, not in time.
  ++frame_;
}

std::string RenderDevice::SaveScreenshot(const std::filesystem::path& path) {
  if (renderer_ == nullptr) return "nothing is being drawn";
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (shot == nullptr) return SDL_GetError();
  std::string error;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                           shot->pitch) != 0) {
    error = std::string("Could not read the frame: ") + SDL_GetError();
  } else {
    std::error_code ec;
    // A failure to make the folder is not reported here; it shows up as a failed write below.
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

// Fills png only on success; after an error the caller's string is as it was.
std::string RenderDevice::CapturePng(std::string& png) {
  if (renderer_ == nullptr) return "nothing is being drawn";
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24);
  if (shot == nullptr) return SDL_GetError();
  std::string error;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) !=
      0) {
    error = std::string("Could not read the frame: ") + SDL_GetError();
  } else {
    // A growing memory stream: SDL writes the PNG into a dynamic buffer we copy out.
    const std::size_t limit = static_cast<std::size_t>(width_) * height_ * 3 + (1u << 16);
    // The stream writes into this one block, which has a fixed size: three bytes a pixel and 65536
    // more. A 1080 x 1920 frame gets 6,286,336 bytes.
    std::string buffer(limit, '\0');
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 keeps the stream open after saving, since its position is needed next as the length of
    // the PNG. It is closed by hand further down.
    if (out == nullptr || IMG_SavePNG_RW(shot, out, 0) != 0) {
      error = std::string("Could not encode the frame: ") + IMG_GetError();
    } else {
      buffer.resize(static_cast<std::size_t>(SDL_RWtell(out)));
      png = std::move(buffer);
    }
    if (out != nullptr) SDL_RWclose(out);
  }
  SDL_FreeSurface(shot);
  return error;
}

}  // namespace host
