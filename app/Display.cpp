// Display start-up for the game executable.
#include "app/Display.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"

int StartDisplay(Options& options, host::Engine& engine) {
  const bool wantsDrawing = !options.headless || !options.screenshot.empty();
  if (!options.screenshot.empty() && options.frames <= 0) options.frames = 1;
  if (wantsDrawing) {
    host::Renderer& renderer = host::Renderer::Instance();
    std::string error;
    if (!options.headless) {
      host::WindowOptions window;
      window.width = options.windowWidth;
      window.height = options.windowHeight;
      window.fullscreen = options.fullscreen;
      window.accelerated = options.gpu || std::getenv("TILES_GPU") != nullptr;
      error = renderer.OpenWindow(window);
      if (!error.empty()) host::Log::Warning(error + "; running without a window");
    }
    if (!renderer.IsOpen() && !options.screenshot.empty()) {
      error = renderer.OpenOffscreen(options.windowWidth, options.windowHeight);
      if (!error.empty()) {
        std::fprintf(stderr, "tiles: %s\n", error.c_str());
        return 1;
      }
    }
  }
  host::Input::Install(engine);
  host::UISystem::Install(engine);
  host::SceneStack::Install(engine);
  if (host::Renderer::HasInstance()) host::Renderer::Instance().Install(engine);

  RegisterNavigationScenes();
  RegisterDemoScene();
  SceneManager::Instance();
  if (!options.scene.empty()) {
    if (!host::SceneStack::Instance().IsRegistered(options.scene)) {
      std::fprintf(stderr, "tiles: no scene named %s\n", options.scene.c_str());
      return 2;
    }
    host::SceneStack::Instance().ReplaceScreen(options.scene);
  }
  return 0;
}

int RunFrames(const Options& options, host::Engine& engine) {
  if (options.screenshot.empty()) {
    engine.Run(options.frames);
    return 0;
  }
  if (!host::Renderer::HasInstance() || !host::Renderer::Instance().IsOpen()) {
    std::fprintf(stderr, "tiles: nothing is drawn, so no screenshot\n");
    return 1;
  }
  engine.Run(options.frames - 1);
  std::string result = "the run stopped before the last frame";
  host::Renderer::Instance().RequestScreenshot(
      options.screenshot, [&result](const std::string& error) { result = error; });
  engine.Run(1);
  if (!result.empty()) {
    std::fprintf(stderr, "tiles: %s\n", result.c_str());
    return 1;
  }
  return 0;
}
