// The drawing surface: an SDL window or an offscreen software surface, and its primitives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/render/Types.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;

namespace host {

// Where a window stands on the desktop, in window points.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The first window's size when none is asked for or remembered: 90 % of the usable height
// (the desktop less its panels), 9:16, narrowed to the usable width when that is less.
WindowPlace FirstWindowPlace(const WindowPlace& usable);
// A remembered place made to fit the usable area: a size beyond it shrinks, a window off it
// moves back (a monitor that was unplugged), a size of 0 takes the first window's.
WindowPlace FitWindowPlace(const WindowPlace& remembered, const WindowPlace& usable);

struct WindowOptions {
  // Window points; the drawing surface may have more pixels (high density). 0 fits the
  // first window to the usable screen area (FirstWindowPlace).
  int width = 540;
  int height = 960;
  // Where the window opens; without one it is centred.
  std::optional<WindowPlace> place;
  bool fullscreen = false;
  bool vsync = true;
  // Draw with the graphics card's driver. Off by default: the software renderer draws the
  // same picture the tests check, and its memory stays flat (a software OpenGL driver's grows
  // by tens of megabytes a minute).
  bool accelerated = false;
  std::string title = "Tiles";
};

class RenderDevice {
 public:
  RenderDevice() = default;
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // Opens a resizable, high-density-aware window. Returns an error text, empty on success.
  std::string OpenWindow(const WindowOptions& options);
  // A software surface of this many pixels; needs no display.
  std::string OpenOffscreen(int width, int height);
  bool IsOpen() const { return renderer_ != nullptr; }
  bool IsWindow() const { return window_ != nullptr; }
  // Full screen on the desktop's own mode, or back to the window. Error text, empty on success.
  std::string SetFullscreen(bool on);
  bool IsFullscreen() const;
  // Moves and sizes the plain window.
  void SetPlace(const WindowPlace& place);
  // The window's place when not full screen (or minimised); nothing without a window.
  std::optional<WindowPlace> Place() const;

  // Reads the drawable size again (after a resize) and tells Screen. Returns true when it changed.
  bool RefreshSize();
  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(Color color);
  void SetClip(const ScreenRect* clip);  // nullptr: no clipping
  void FillRect(const ScreenRect& r, Color c);
  // Colour `from` at the top (or left) to `to` at the bottom (or right).
  // `alpha` multiplies the colours' own opacity (fades reuse the same baked shape).
  void FillGradient(const ScreenRect& r, Color from, Color to, bool vertical, float alpha = 1.0f);
  void FillRoundedRect(const ScreenRect& r, float radius, Color from, Color to, bool vertical,
                       float alpha = 1.0f);
  // A quad turned by `degrees` (clockwise on screen) about its centre.
  void FillRotatedRect(const ScreenRect& r, float degrees, Color from, Color to, bool vertical);
  void DrawTexture(SDL_Texture* texture, const ScreenRect& dst, Color tint, float degrees = 0.0f);
  void Present();

  // The current frame as pixels, written to a PNG. Call after drawing, before Present.
  std::string SaveScreenshot(const std::filesystem::path& path);
  // The current frame as a 24-bit RGB PNG in memory (for sharing). Error text, empty on success.
  std::string CapturePng(std::string& png);

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }

  // Shape textures made so far, and the pixel bytes of those kept (for tests and the benchmark).
  std::uint64_t shapeRenders() const { return shapeRenders_; }
  std::size_t shapeBytes() const { return shapeBytes_; }

 private:
  void Geometry(int vertexCount, const int* indices, int indexCount);
  void DrawTexturePart(SDL_Texture* texture, const SDL_Rect& src, const ScreenRect& dst,
                       Color tint);
  // Gradients and rounded rectangles are baked once into textures (the software renderer's
  // triangles are slow) and then copied, tinted, like pictures. Away from the corners every
  // line across the gradient is the same, so a tall shape is baked as its corner rows (Caps:
  // the top `radius` rows over the bottom ones) and one line along the gradient (Strip, 1 pixel
  // thick), stretched when copied: a full-screen backdrop or a long tile costs kilobytes, not
  // megabytes. Small shapes are baked Whole.
  enum class ShapePart : std::uint8_t { Whole, Caps, Strip };
  SDL_Texture* ShapeTexture(int w, int h, int radius, Rgba8 from, Rgba8 to, bool vertical,
                            ShapePart part);
  void TrimShapes();
  struct ShapeEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0, radius = 0;
    Rgba8 from{}, to{};
    bool vertical = true;
    ShapePart part = ShapePart::Whole;
    std::size_t bytes = 0;
    std::int64_t lastUsed = 0;
  };
  std::unordered_map<std::uint64_t, ShapeEntry> shapes_;
  std::size_t shapeBytes_ = 0;
  static constexpr std::size_t kShapeBudgetBytes = 24u << 20;
  std::uint64_t shapeRenders_ = 0;
  std::int64_t frame_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  bool videoStarted_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace host
