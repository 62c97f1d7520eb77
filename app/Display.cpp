// Display start-up for the game executable.
#include "app/Display.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calibration/CalibrationScene.hpp"
#include "calibration/ControlsScene.hpp"
#include "calibration/FpsReadout.hpp"
#include "calibration/FrameRateCap.hpp"
#include "game/MainGameSceneController.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/UISystem.hpp"
#include "host/ui/WindowHabits.hpp"
#include "intro/IntroScenes.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "menus/screens/MenuScreens.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "results/LivesPopUpController.hpp"
#include "results/ResultScenes.hpp"

namespace {

// The widget demonstration: the one screen outside the game's own scene list.
constexpr std::string_view kDemoScreen = "Demo";

// The offset and controls screens have names of their own, outside the game's scene list.
bool IsOwnScreen(std::string_view name) {
  return name == CalibrationScene::kName || name == ControlsScene::kName;
}

bool IsScreen(std::string_view name) {
  return name == kDemoScreen || IsOwnScreen(name) || SceneNames::IsScreen(name);
}

// The screens --scene can open in this build, for the error text.
std::string OpenableScreens() {
  const auto& stack = host::SceneStack::Instance();
  std::string list;
  auto add = [&list](std::string_view name) {
    if (!list.empty()) list += ", ";
    list += name;
  };
  if (stack.IsRegistered(kDemoScreen)) add(kDemoScreen);
  for (const char* name : SceneNames::names) {
    if (SceneNames::IsScreen(name) && stack.IsRegistered(name)) add(name);
  }
  for (const char* name : {CalibrationScene::kName, ControlsScene::kName}) {
    if (stack.IsRegistered(name)) add(name);
  }
  return list;
}

}  // namespace

int StartDisplay(Options& options, host::Engine& engine) {
  // A journey may take screenshots, so it is drawn offscreen when headless.
  const bool offscreen = !options.screenshot.empty() || !options.script.empty();
  const bool wantsDrawing = !options.headless || offscreen;
  if (!options.screenshot.empty() && options.frames <= 0) options.frames = kScreenshotFrames;
  if (wantsDrawing) {
    host::Renderer& renderer = host::Renderer::Instance();
    std::string error;
    if (!options.headless) {
      host::WindowOptions window;
      if (options.windowGiven) {
        window.width = options.windowWidth;
        window.height = options.windowHeight;
      } else {
        // The last window's place, else one that fits this screen.
        window.place = host::WindowHabits::Remembered();
        window.width = 0;
        window.height = 0;
      }
      window.fullscreen = options.fullscreen ||
                          (!options.windowGiven && host::WindowHabits::RememberedFullscreen());
      window.accelerated = options.gpu || std::getenv("TILES_GPU") != nullptr;
      error = renderer.OpenWindow(window);
      if (!error.empty()) {
        // A game nobody can see that runs until killed helps no one.
        if (options.screenshot.empty()) {
          std::fprintf(stderr,
                       "tiles: no window can be opened: %s. Run with --headless to play "
                       "without one, or --screenshot FILE.png to draw offscreen\n",
                       error.c_str());
          return 1;
        }
        host::Log::Warning(error + "; drawing the screenshot offscreen");
      }
    }
    if (!renderer.IsOpen() && offscreen) {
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
  if (host::Renderer::HasInstance()) {
    host::Renderer& renderer = host::Renderer::Instance();
    renderer.Install(engine);
    if (renderer.device() != nullptr) host::WindowHabits::Install(engine, *renderer.device());
  }

  RegisterNavigationScenes();
  RegisterDemoScene();
  RegisterMenuScreens();
  MainGameSceneController::Register();
  LivesPopUpController::Register();
  RegisterIntroScenes();
  RegisterOnlineScenes();
  RegisterResultScenes();
  RegisterCalibrationScenes();
  SceneManager::Instance();
  // The player's frame-rate cap and readout (a headless run's virtual clock is not paced).
  FrameRateCap::Apply(engine);
  FpsReadout::ApplySetting();
  if (!options.scene.empty()) {
    auto& stack = host::SceneStack::Instance();
    if (!IsScreen(options.scene) || !stack.IsRegistered(options.scene)) {
      const char* what =
          stack.IsRegistered(options.scene) ? "--scene opens screens only, not" : "no screen named";
      std::fprintf(stderr, "tiles: %s %s; screens: %s\n", what, options.scene.c_str(),
                   OpenableScreens().c_str());
      return 2;
    }
    // The screen opens once the start-up has shown its first one (GameStartup).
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
  // Run(0) would mean "until quit": a one-frame screenshot runs no frames before its own.
  if (options.frames > 1) engine.Run(options.frames - 1);
  std::string result = "the run stopped before the last frame";
  host::Renderer::Instance().RequestScreenshot(
      options.screenshot, [&result](const std::string& error) { result = error; });
  // A developer run that ended itself before that frame is pictured as it ended.
  if (engine.QuitRequested() && host::Engine::StopSignal() == 0) {
    engine.Frame();
  } else {
    engine.Run(1);
  }
  if (!result.empty()) {
    // Stopped by Ctrl+C or SIGTERM on the way: a clean stop, only without the picture.
    if (host::Engine::StopSignal() != 0) {
      host::Log::Warning("No screenshot: the run was stopped before frame " +
                         std::to_string(options.frames));
      return 0;
    }
    std::fprintf(stderr, "tiles: %s\n", result.c_str());
    return 1;
  }
  return 0;
}
