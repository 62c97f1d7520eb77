// The start-up path of the game executable.
#include "app/GameStartup.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/PlayBoard.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/scene/SceneStack.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "music/MidiSound.hpp"
#include "startup/sequence/ChordiaSceneManager.hpp"
#include "startup/sequence/GameInitializer.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "startup/sequence/SplashScreenController.hpp"

namespace {

struct StartupRun {
  bool drawn = false;  // the screen the start-up opened has been drawn
  bool reported = false;
  int code = 0;
  std::chrono::steady_clock::time_point firstFrame{};
  // Taken from the splash when the screen was drawn (the splash is gone a frame later).
  std::string scene;
  double pauseMs = 0.0;
  double fadeMs = 0.0;
};

StartupRun& Run() {
  static StartupRun run;
  return run;
}

SplashScreenController* Splash() {
  if (!host::SceneStack::HasInstance()) return nullptr;
  return dynamic_cast<SplashScreenController*>(
      host::SceneStack::Instance().Find(GetName(Scenes::SplashScreen)));
}

bool IsHttp(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

// An http(s) address of this machine.
bool IsLoopback(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return false;
  const std::string rest = url.substr(start + 3);
  return rest.starts_with("127.") || rest.starts_with("localhost") || rest.starts_with("[::1]");
}

}  // namespace

int StartGameStartup(const Options& options, std::chrono::steady_clock::time_point processStart) {
  const auto pack = FindContentPack(options);
  std::string base = options.contentUrl;
  if (base.empty()) {
    const std::string setting = host::Settings::GetString(kContentUrlSetting, "");
    if (IsHttp(setting)) {
      base = setting;
    } else if (!setting.empty()) {
      host::Log::Warning(std::string("The setting ") + kContentUrlSetting +
                         " is not an http(s) address; using the content pack: " + setting);
    }
  }
  if (base.empty()) base = pack.string();
  host::net::UrlPolicy::SetContentBase(base);
  host::Log::Info("Content from " + host::net::UrlPolicy::ContentBase());

  GameSettingInitial::Instance()->builtInResourceFolder = pack;
  host::GameObject* first = host::CurrentWorld().CreateObject("ChordiaSceneManager");
  first->AddComponent<ChordiaSceneManager>();

  host::Engine& engine = host::Engine::Get();
  // Headless frames on the virtual clock are far faster than real time, and a download's stall
  // count is kept in the clock's real time: while a download of the start-up is out, each frame
  // takes some wall time so a slow answer is not taken for a stalled one. From a remote server
  // that is the clock's whole step (the count is then exact); from the pack or this machine a
  // millisecond, so 10 s of stall count still means more than half a second of wall time with
  // no answer, and the start-up is not slowed by waits of real time it does not need.
  if (engine.clock().mode() == host::Clock::Mode::Virtual) {
    const bool remote = IsHttp(base) && !IsLoopback(base);
    engine.AddPhaseHook(host::FramePhase::Input, [remote] {
      // An own MIDI file's sound is made on a worker in real time: the loading screen's frames
      // then keep the clock's pace, as a player sees them.
      if (MidiSound::RendersRunning() > 0) {
        std::this_thread::sleep_for(
            std::chrono::duration<double>(host::Engine::Get().clock().virtualStep()));
        return;
      }
      if (!GameSettingInitial::HasInstance()) return;
      if (GameSettingInitial::Instance()->downloadsInFlight <= 0) return;
      const double step = remote ? host::Engine::Get().clock().virtualStep() : 0.001;
      std::this_thread::sleep_for(std::chrono::duration<double>(step));
    });
  }
  if (!options.scene.empty()) {
    // --scene opens its screen as a player's tap would, once the start-up has shown its first
    // screen: the catalogue, texts, player and menu bars are all ready by then.
    engine.AddPhaseHook(host::FramePhase::Input, [scene = options.scene, opened = false]() mutable {
      const SplashScreenController* splash = Splash();
      if (opened || splash == nullptr || !splash->entered) return;
      if (host::SceneStack::Instance().currentScreen() != GetName(splash->enteredScene)) return;
      opened = true;
      for (int value = 1; value < static_cast<int>(Scenes::END); ++value) {
        if (SceneNames::GetSceneName(value) == scene) {
          SceneManager::Instance()->OpenScene(static_cast<Scenes>(value));
          return;
        }
      }
      SceneManager::Instance()->OpenScreen(scene);
    });
  }
  if (options.untilHome) {
    // The home screen takes input from the frame after the one that drew it: the report is made
    // as that frame reads its input, so it covers the drawing and the presentation too.
    const auto sequenceStart = std::chrono::steady_clock::now();
    engine.AddPhaseHook(host::FramePhase::Input, [processStart, sequenceStart] {
      StartupRun& run = Run();
      if (run.firstFrame.time_since_epoch().count() == 0) {
        run.firstFrame = std::chrono::steady_clock::now();
      }
      if (run.reported || !run.drawn) return;
      run.reported = true;
      const auto now = std::chrono::steady_clock::now();
      const auto ms = [](auto from, auto to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
      };
      std::printf(
          "startup: %s shown after %.1f ms (%.1f ms of them behind the splash; first frame after "
          "%.1f ms; designed pauses %.1f ms: service pauses %.1f ms, logo fade %.1f ms)\n",
          run.scene.c_str(), ms(processStart, now), ms(sequenceStart, now),
          ms(processStart, run.firstFrame), run.pauseMs + run.fadeMs, run.pauseMs, run.fadeMs);
      std::fflush(stdout);
      host::Engine::Get().RequestQuit();
    });
    engine.AddPhaseHook(host::FramePhase::Render, [processStart] {
      StartupRun& run = Run();
      const SplashScreenController* splash = Splash();
      if (run.reported || run.drawn || splash == nullptr || splash->initializer == nullptr) return;
      const GameInitializer& init = *splash->initializer;
      if (!splash->entered && !init.failed() && !init.stoppedForUpdate()) return;
      if (splash->entered) {
        const std::string scene = GetName(splash->enteredScene);
        if (host::SceneStack::Instance().currentScreen() == scene) {
          run.drawn = true;  // reported as the next frame reads its input
          run.scene = scene;
          run.pauseMs = 1000.0 * init.servicePauseSeconds;
          run.fadeMs = 1000.0 * splash->fadeSeconds;
          return;
        }
        std::printf("startup: %s asked for (not in this build)\n", scene.c_str());
      } else {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - processStart)
                              .count();
        std::fprintf(stderr, "tiles: the start-up stopped %s after %.1f ms\n",
                     init.failed() ? "on a failed step" : "at the update notice", ms);
        run.code = 1;
      }
      run.reported = true;
      std::fflush(stdout);
      host::Engine::Get().RequestQuit();
    });
  }
  return 0;
}

int FinishGameStartup(const Options& options) {
  if (!options.untilHome) return 0;
  if (!Run().reported) {
    std::fprintf(stderr, "tiles: the start-up did not finish within the frames given\n");
    return 1;
  }
  return Run().code;
}
