// Draws every camera's view of the world once per frame, presents it, and takes screenshots.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Singleton.hpp"
#include "host/render/DisplayPacer.hpp"
#include "host/render/DrawList.hpp"
#include "host/render/RenderDevice.hpp"
#include "host/render/TextCache.hpp"

namespace host {

class Engine;

class Renderer : public Singleton<Renderer> {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Opens the window (error text on failure, empty on success).
  std::string OpenWindow(const WindowOptions& options);
  // Opens an offscreen surface of this many pixels (headless drawing, screenshots, tests).
  std::string OpenOffscreen(int width, int height);
  bool IsOpen() const { return device_ && device_->IsOpen(); }
  RenderDevice* device() { return device_.get(); }
  TextCache* textCache() { return text_.get(); }

  // Draws at the Render phase of every frame of this engine.
  void Install(Engine& engine);
  // One frame: clear, each camera's drawables in order, screenshot requests, present.
  void RenderFrame();
  // Runs before the draw list is built (interface layout, anchors).
  void AddPreDrawHook(std::function<void()> hook);

  // Writes the next drawn frame to `path`; the result comes through the callback (error text,
  // empty on success).
  void RequestScreenshot(std::filesystem::path path,
                         std::function<void(const std::string&)> done = {});
  // Hands the next drawn frame as PNG bytes (24-bit RGB) to `done`, with an error text that is
  // empty on success.
  void RequestFramePng(std::function<void(std::string png, const std::string& error)> done);
  // Writes the frame drawn last (draws one now when nothing was drawn yet).
  std::string SaveScreenshotNow(const std::filesystem::path& path);

  // The order of the last drawn frame (hit-testing uses its own fresh copy).
  const DrawList& drawList() const { return list_; }
  // Colour behind everything when no camera clears.
  Color clearColor{0.08f, 0.08f, 0.1f, 1.0f};
  // Called on window resize so layouts can adapt (the new pixel size is in Screen).
  std::function<void()> onResize;

 private:
  void DrawCameras();
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<DisplayPacer> pacer_;  // a software-drawn X11 window's blanks
  std::unique_ptr<TextCache> text_;
  DrawList list_;
  std::vector<std::function<void()>> preDraw_;
  struct ShotRequest {
    std::filesystem::path path;
    std::function<void(const std::string&)> done;
  };
  std::vector<ShotRequest> shots_;
  std::vector<std::function<void(std::string, const std::string&)>> pngShots_;
  std::int64_t frame_ = 0;
  bool drewOnce_ = false;
};

}  // namespace host
