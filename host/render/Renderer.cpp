// The render pass.
#include "host/render/Renderer.hpp"

#include <SDL.h>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/render/CoverArt.hpp"
#include "host/render/DrawContext.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/render/IconLibrary.hpp"
#include "host/render/ImageLibrary.hpp"

namespace host {

// Turns the world into one presented frame at a time. OpenWindow or OpenOffscreen makes the device
// and the text cache; Install then has the engine call RenderFrame in its render phase. Each frame
// runs the hooks, builds the draw list, draws it once per camera, serves waiting captures and
// presents. Captures asked for between frames wait in queues, while SaveScreenshotNow draws a
// frame of its own at once.
Renderer::Renderer() = default;

// Textures belong to the device's SDL renderer, so the text cache and the shared libraries let go
// of theirs before the device is destroyed.
Renderer::~Renderer() {
  pacer_.reset();
  text_.reset();
  if (ImageLibrary::HasInstance()) ImageLibrary::Instance().ReleaseTextures();
  if (IconLibrary::HasInstance()) IconLibrary::Instance().ReleaseTextures();
  if (CoverArt::HasInstance()) CoverArt::Instance().ReleaseTextures();
  device_.reset();
}

std::string Renderer::OpenWindow(const WindowOptions& options) {
  FontLibrary::Instance();  // fonts outlive the renderer's textures
  auto device = std::make_unique<RenderDevice>();
  std::string error = device->OpenWindow(options);
  // The device is still local here, so a failed opening frees whatever it had made and leaves the
  // renderer without a new device.
  if (!error.empty()) return error;
  device_ = std::move(device);
  text_ = std::make_unique<TextCache>(device_->renderer());
  // Drawing in software has no vsync: the frames follow the display's blanks where it tells them.
  if (!options.accelerated) pacer_ = DisplayPacer::Open(device_->window());
  return {};
}

std::string Renderer::OpenOffscreen(int width, int height) {
  FontLibrary::Instance();
  auto device = std::make_unique<RenderDevice>();
  std::string error = device->OpenOffscreen(width, height);
  if (!error.empty()) return error;
  device_ = std::move(device);
  text_ = std::make_unique<TextCache>(device_->renderer());
  return {};
}

void Renderer::Install(Engine& engine) {
  // The hook captures nothing and looks the renderer up each time, so it does nothing once the
  // renderer is gone.
  engine.AddPhaseHook(FramePhase::Render, [] {
    if (Renderer::HasInstance()) Renderer::Instance().RenderFrame();
  });
}

void Renderer::AddPreDrawHook(std::function<void()> hook) {
  preDraw_.push_back(std::move(hook));
}

// Only queues the request. The next RenderFrame writes the file after drawing and then calls done,
// with an empty text on success.
void Renderer::RequestScreenshot(std::filesystem::path path,
                                 std::function<void(const std::string&)> done) {
  shots_.push_back({std::move(path), std::move(done)});
}

void Renderer::RequestFramePng(
    std::function<void(std::string png, const std::string& error)> done) {
  pngShots_.push_back(std::move(done));
}

void Renderer::DrawCameras() {
  RenderDevice& device = *device_;
  device.Clear(clearColor);
  const auto& cameras = Camera::allCameras();
  for (const Camera* camera : cameras) {
    if (camera->clearColor) device.Clear(camera->backgroundColor);
    DrawContext ctx{device, *text_, *camera, 1.0f, frame_};
    bool clipOn = false;
    for (const DrawItem& item : list_.items()) {
      // An item is drawn by each camera whose mask holds its layer bit; fully transparent ones are
      // skipped.
      if ((camera->cullingMask & item.layerBit) == 0 || item.alpha <= 0.0f) continue;
      if (item.clipped) {
        // Items wholly outside their clip are skipped. One that cannot tell its bounds is drawn,
        // and the clip cuts it.
        if (WorldRect bounds; item.drawable->Bounds(bounds) && !bounds.Overlaps(item.clip)) {
          continue;
        }
        const ScreenRect clip = ctx.ToScreen(item.clip);
        device.SetClip(&clip);
        clipOn = true;
      } else if (clipOn) {
        device.SetClip(nullptr);
        clipOn = false;
      }
      ctx.alpha = item.alpha;
      item.drawable->Draw(ctx);
    }
    // A clip left by the last item would otherwise cut the next camera's picture.
    if (clipOn) device.SetClip(nullptr);
  }
}

void Renderer::RenderFrame() {
  if (!IsOpen()) return;
  // The new size is known before hooks and list are run, so they work with the size this frame is
  // drawn at.
  if (device_->RefreshSize() && onResize) onResize();
  for (auto& hook : preDraw_) hook();
  list_.Build(Engine::Get().world());
  DrawCameras();
  drewOnce_ = true;
  if (!shots_.empty()) {
    for (auto& shot : shots_) {
      std::string error = device_->SaveScreenshot(shot.path);
      if (error.empty()) {
        Log::Info("Screenshot written to " + shot.path.string());
      } else {
        Log::Error(error);
      }
      if (shot.done) shot.done(error);
    }
    shots_.clear();
  }
  if (!pngShots_.empty()) {
    // Taken out first: a callback may ask for another frame.
    auto requests = std::move(pngShots_);
    pngShots_.clear();
    for (auto& done : requests) {
      std::string png;
      const std::string error = device_->CapturePng(png);
      if (!error.empty()) Log::Error(error);
      if (done) done(std::move(png), error);
    }
  }
  // Comes after the captures, because the back buffer need not survive it.
  device_->Present();
  if (pacer_ != nullptr && Engine::Exists()) pacer_->AfterPresent(Engine::Get());
  text_->Trim(frame_);
  ++frame_;
}

// Leaves queued requests waiting and does not advance frame_, but it does present, so the device's
// own frame count moves on.
std::string Renderer::SaveScreenshotNow(const std::filesystem::path& path) {
  if (!IsOpen()) return "nothing is being drawn";
  // A window's back buffer is gone after Present, so draw the frame again to read it.
  for (auto& hook : preDraw_) hook();
  list_.Build(Engine::Get().world());
  DrawCameras();
  std::string error = device_->SaveScreenshot(path);
  device_->Present();
  return error;
}

}  // namespace host
