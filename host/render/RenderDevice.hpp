// The drawing surface: an SDL window or an offscreen software surface, and its primitives.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/render/Types.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace host {

struct WindowOptions {
  int width = 540;   // window points; the drawing surface may have more pixels (high density)
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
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

  // Reads the drawable size again (after a resize) and tells Screen. Returns true when it changed.
  bool RefreshSize();
  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(Color color);
  void SetClip(const ScreenRect* clip);  // nullptr: no clipping
  void FillRect(const ScreenRect& r, Color c);
  // Colour `from` at the top (or left) to `to` at the bottom (or right).
  void FillGradient(const ScreenRect& r, Color from, Color to, bool vertical);
  void FillRoundedRect(const ScreenRect& r, float radius, Color from, Color to, bool vertical);
  // A quad turned by `degrees` (clockwise on screen) about its centre.
  void FillRotatedRect(const ScreenRect& r, float degrees, Color from, Color to, bool vertical);
  void DrawTexture(SDL_Texture* texture, const ScreenRect& dst, Color tint, float degrees = 0.0f);
  void Present();

  // The current frame as pixels, written to a PNG. Call after drawing, before Present.
  std::string SaveScreenshot(const std::filesystem::path& path);

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }

 private:
  void Geometry(int vertexCount, const int* indices, int indexCount);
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
