// The game executable: reads the command line and runs the frame loop.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/HouseServices.hpp"
#include "app/Display.hpp"
#include "app/GameSound.hpp"
#include "app/GameStartup.hpp"
#include "app/JourneyScript.hpp"
#include "app/LatencyProbe.hpp"
#include "app/Options.hpp"
#include "app/OwnMusicPlay.hpp"
#include "app/PlayBoard.hpp"
#include "app/Preflight.hpp"
#include "app/ScreenWalker.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/DataFolderLock.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/core/Singleton.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "startup/sequence/StartupServices.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {

void OnStopSignal(int signal) {
  host::Engine::RequestStopFromSignal(signal);
}

// Ctrl+C and SIGTERM end the run through the frame loop, so everything is saved on the way
// out. Installed before the display and audio start, whose libraries then keep these. Each
// handler runs once: pressing Ctrl+C again ends a game that does not stop by itself.
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;  // reads and writes under way carry on
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

// The player's record and the settings store are written before the objects go away.
// The game server named on the command line, the rest of its settings from the store; without
// one the game plays offline and sends nothing.
void StartGameServer(const Options& options) {
  ServerSettings settings = ParseClient::StoredSettings();
  if (!options.serverUrl.empty()) settings.url = options.serverUrl;
  if (!options.serverAppId.empty()) settings.appId = options.serverAppId;
  if (!options.serverKey.empty()) settings.restKey = options.serverKey;
  if (!options.serverUrl.empty() && !settings.enabled()) {
    host::Log::Warning("--server-url without an application id and key: playing offline");
  }
  GlobalService::Instance()->Initial(settings);
  if (settings.enabled()) host::Log::Info("Game server: " + settings.url);
  // The start-up steps of the game-server client: Initial keeps the server chosen here; the
  // guest login sends nothing (the session is made with the first call that needs one); the
  // social login has no network behind it and reports back at once.
  StartupServices& startup = StartupServices::Instance();
  if (!startup.globalServiceInitial) {
    startup.globalServiceInitial = [] {
      GlobalService::Instance()->Initial();
      // The friends ranking reads the player record and its cache here, once the record is
      // loaded; a run's end adds the player's score to it (and warns when it never started).
      LevelRankingService::Instance().Initial();
    };
  }
  if (!startup.loginAsGuest) startup.loginAsGuest = [] {};
  if (!startup.loginWithSocialNetwork) {
    startup.loginWithSocialNetwork = [](std::function<void()> done) {
      if (done) done();
    };
  }
}

void SaveBeforeStop() {
  if (PlayerDataService::HasInstance() && PlayerDataService::Instance().IsInit()) {
    PlayerDataService::Instance().Save();
  }
  // Quest progress reported since the last write (a run's perfect hits come last).
  if (DailyQuestService::HasInstance()) DailyQuestService::Instance().Save();
  if (PlayerDataService::HasInstance()) PlayerDataService::Instance().FlushWrites();
  host::Settings::Save();
}

// The first folder the game cannot write to, with the reason; empty when both are usable.
std::string CheckDataFolders() {
  const auto data = host::Platform::DataFolder();
  if (auto error = CheckWritableFolder(data); !error.empty()) return "the data folder " + error;
  const auto config = host::Platform::ConfigFolder();
  if (auto error = CheckWritableFolder(config); !error.empty()) {
    return "the settings folder " + error;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  Options options = ParseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "tiles: %s\n(tiles --help lists the options)\n", options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tiles %s\n", TILES_VERSION);
    return 0;
  }
  for (const auto& unknown : options.rest) {
    std::fprintf(stderr, "tiles: unknown option %s\n(tiles --help lists the options)\n",
                 unknown.c_str());
    return 2;
  }
  // The test player's runs change lives, diamonds and levels: never on the player's own record.
  if (!options.dev.bot.empty() && options.dataDir.empty()) {
    const char* env = std::getenv("TILES_DATA_DIR");
    if (env == nullptr || *env == '\0') {
      std::fprintf(stderr,
                   "tiles: the test player (--bot) plays only on a data folder of its own, never "
                   "on the player's: give --data-dir DIR\n");
      return 2;
    }
  }
  if (options.clockUtcTicks > 0) {
    // Runs on with real time from the given moment, as a clock set to it would.
    const auto given = DateTimeTicks::TimePointFromUtc(options.clockUtcTicks);
    DateTimeTicks::SetNowSource([given, start = std::chrono::steady_clock::now()] {
      return given + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                         std::chrono::steady_clock::now() - start);
    });
  }
  if (!options.screenshot.empty()) {
    if (const auto error = CheckScreenshotFile(options.screenshot); !error.empty()) {
      std::fprintf(stderr, "tiles: cannot write the screenshot %s: %s\n",
                   options.screenshot.c_str(), error.c_str());
      return 2;
    }
  }

  std::vector<JourneyScript::Step> journeySteps;
  if (!options.script.empty()) {
    auto steps = JourneyScript::Load(options.script);
    if (!steps) {
      std::fprintf(stderr, "tiles: %s\n", steps.Error().c_str());
      return 2;
    }
    journeySteps = std::move(steps).Value();
  }

  host::PlatformOverrides overrides;
  overrides.dataDir = options.dataDir;
  // Even this machine's servers count as unreachable, so the cached path is what runs.
  if (options.offline) overrides.reachability = host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(overrides);
  if (const auto error = CheckDataFolders(); !error.empty()) {
    std::fprintf(stderr, "tiles: %s\n", error.c_str());
    return options.dataDir.empty() ? 1 : 2;
  }
  // Two copies on one folder would write over each other's progress.
  if (const auto error = host::DataFolderLock::Acquire(host::Platform::DataFolder());
      !error.empty()) {
    std::fprintf(stderr, "tiles: %s\n", error.c_str());
    return 1;
  }
  // Saves interrupted by a crash leave temporaries; the saved files themselves are whole.
  host::SweepStaleTemporaries(host::Platform::DataFolder());
  {
    std::error_code ec;
    const auto config = host::Platform::ConfigFolder();
    const auto relative = std::filesystem::relative(config, host::Platform::DataFolder(), ec);
    if (ec || relative.empty() || *relative.begin() == "..") host::SweepStaleTemporaries(config);
  }
  InstallStopHandlers();
  if (options.listMusic) return ListOwnMusic(options);
  // The song list's "My music" tab reads the same folder.
  OwnMusicLibrary::SetFolder(options.musicDir);

  // Headless runs and screenshots step a fixed 1/60 s per frame so they are repeatable.
  host::EngineOptions engineOptions;
  engineOptions.clockMode =
      (options.headless || !options.screenshot.empty()) && !BoardWantsRealClock(options)
          ? host::Clock::Mode::Virtual
          : host::Clock::Mode::Real;
  host::Engine& engine = host::Engine::Create(engineOptions);

  DoOnMainThread::Ensure();
  MessageBus::Instance();
  StartGameServer(options);

  if (const int code = StartDisplay(options, engine); code != 0) {
    host::ResetProcessState();
    return code;
  }

  // The effect clips and the song player are ready before any screen or song needs them.
  StartGameSound(FindContentPack(options) / "audio");
  HouseServices::Start({options.noAds, FindContentPack(options)});

  LatencyProbe* probe = nullptr;
  // --song opens the game screen for a catalogue song, as the song list does; --play is the
  // developer's way straight onto the board; otherwise the game goes through its whole start-up
  // behind the splash screen (then opens the --scene screen, when one is asked for).
  if (!options.song.empty()) {
    if (const int code = StartSongScene(options); code != 0) {
      host::ResetProcessState();
      return code;
    }
  } else if (!options.play.empty()) {
    if (const int code = StartBoard(options); code != 0) {
      host::ResetProcessState();
      return code;
    }
  } else if (options.latencyProbe > 0) {
    if (options.headless) {
      std::fprintf(stderr, "tiles: --latency-probe needs a window (not --headless)\n");
      host::ResetProcessState();
      return 2;
    }
    host::GameObject* holder = engine.world().CreateObject("LatencyProbe");
    probe = holder->AddComponent<LatencyProbe>();
    LatencyProbe::Settings settings;
    settings.presses = options.latencyProbe;
    settings.seed = options.dev.seeded ? options.dev.seed : 1;
    settings.song = (FindContentPack(options) / "songs" / "lullaby.mp3").string();
    if (!probe->Begin(settings)) {
      std::fprintf(stderr, "tiles: %s\n", probe->failure().c_str());
      host::ResetProcessState();
      return 1;
    }
  } else {
    if (const int code = StartGameStartup(options, processStart); code != 0) {
      host::ResetProcessState();
      return code;
    }
    JoinGameScreenRuns(options);
  }

  JourneyScript* journey = nullptr;
  if (!journeySteps.empty()) {
    host::GameObject* driver = engine.world().CreateObject("JourneyScript");
    engine.world().DontDestroyOnLoad(driver);
    journey = driver->AddComponent<JourneyScript>();
    journey->Play(std::move(journeySteps));
  }

  ScreenWalker* walker = nullptr;
  if (!options.walk.empty()) {
    host::GameObject* driver = engine.world().CreateObject("ScreenWalker");
    engine.world().DontDestroyOnLoad(driver);
    walker = driver->AddComponent<ScreenWalker>();
    walker->Walk(options.walk, {});
  }

  host::Log::Info("Game started; data folder " + host::Platform::DataFolder().string());
  // Frames the song's loading took before the run are not counted in --frames.
  const std::int64_t firstFrame = engine.clock().frameCount();
  int code = RunFrames(options, engine);
  if (const int signal = host::Engine::StopSignal(); signal != 0) {
    host::Log::Info(std::string(SignalName(signal)) + " received: stopping");
  }
  // A developer run prints its result line and the run's profile is saved before the rest.
  if (const int finish = FinishBoard(options); code == 0) code = finish;
  if (const int finish = FinishGameStartup(options); code == 0) code = finish;
  if (probe != nullptr && (!probe->finished() || !probe->failure().empty())) {
    std::fprintf(stderr, "tiles: the latency probe did not finish%s%s\n",
                 probe->failure().empty() ? "" : ": ", probe->failure().c_str());
    if (code == 0) code = 1;
  }
  if (journey != nullptr) {
    journey->GameEnded();
    if (!journey->failure().empty() && code == 0) code = 3;
  }
  if (walker != nullptr) {
    walker->GameEnded();
    if (!walker->failures().empty() && code == 0) code = 3;
  }
  SaveBeforeStop();
  host::Log::Info("Game stopped after " + std::to_string(engine.clock().frameCount() - firstFrame) +
                  " frames");
  host::ResetProcessState();
  return code;
}
