// The game executable: reads the command line and runs the frame loop.
#include <cstdio>

#include "app/Display.hpp"
#include "app/GameSound.hpp"
#include "app/Options.hpp"
#include "app/PlayBoard.hpp"
#include "audio/AudioEffectManager.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "tiles: %s\n\n%s", options.error.c_str(), HelpText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  for (const auto& unknown : options.rest) {
    std::fprintf(stderr, "tiles: unknown option %s\n\n%s", unknown.c_str(), HelpText().c_str());
    return 2;
  }

  host::PlatformOverrides overrides;
  overrides.dataDir = options.dataDir;
  host::Platform::SetOverrides(overrides);
  // Saves interrupted by a crash leave temporaries; the saved files themselves are whole.
  host::SweepStaleTemporaries(host::Platform::DataFolder());

  // Headless runs and screenshots step a fixed 1/60 s per frame so they are repeatable.
  host::EngineOptions engineOptions;
  engineOptions.clockMode =
      (options.headless || !options.screenshot.empty()) && !BoardWantsRealClock(options)
          ? host::Clock::Mode::Virtual
          : host::Clock::Mode::Real;
  host::Engine& engine = host::Engine::Create(engineOptions);

  DoOnMainThread::Ensure();
  MessageBus::Instance();

  if (const int code = StartDisplay(options, engine); code != 0) {
    host::ResetProcessState();
    return code;
  }

  // The effect clips and the song player are ready before any screen or song needs them.
  StartGameSound(FindContentPack(options) / "audio");
  if (!options.scene.empty() && AudioEffectManager::HasInstance()) {
    AudioEffectManager::Instance()->PlayBG(0.0f);
  }

  // With nothing else asked for, the game opens on a run of the first song.
  if (!options.play.empty() || (options.scene.empty() && !options.headless)) {
    if (const int code = StartBoard(options); code != 0) {
      host::ResetProcessState();
      return code;
    }
  }

  host::Log::Info("Game started; data folder " + host::Platform::DataFolder().string());
  int code = RunFrames(options, engine);
  if (const int finish = FinishBoard(options); code == 0) code = finish;
  host::Log::Info("Game stopped after " + std::to_string(engine.clock().frameCount()) + " frames");
  host::ResetProcessState();
  return code;
}
