// A run of one song from the content pack or from a note file: level, audio, board, results.
#include "app/PlayBoard.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/RunResult.hpp"
#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/BoardSyncMeter.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "startup/ConfigManager.hpp"
#include "util/Result.hpp"

namespace fs = std::filesystem;

namespace {

constexpr float kDefaultDistance = 1000.0f;  // board units per second of a note file's level
constexpr float kDefaultLeadInMs = 1000.0f;

bool IsPack(const fs::path& dir) {
  return fs::exists(dir / "songs.tsv");
}

fs::path ExecutableFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

bool IsNoteFile(const std::string& play) {
  const std::string extension = fs::path(play).extension().string();
  return extension == ".mid" || extension == ".midi" || extension == ".MID";
}

bool IsDevRun(const Options& options) {
  return !options.dev.bot.empty() || options.dev.seconds > 0.0 || options.dev.loops > 0;
}

std::string JoinNumbers(const std::vector<float>& values) {
  std::string out;
  for (float v : values) {
    if (!out.empty()) out += ',';
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
    out += text;
  }
  return out;
}

// The board's random choices, seeded in one place (the start column and the level's columns).
void SeedBoardRandom(std::uint32_t seed) {
  GameRandom::Seed(seed);
  MidiNoteGenerator::SeedRandom(seed);
}

Result<std::vector<NoteData>> MakeLevel(const ConfigSongDataItem& song, const fs::path& path,
                                        Difficulty difficulty) {
  MidiNoteGenerator generator(
      NoteGeneratorContext::From(song, ConfigManager::Instance().GameConfigs()));
  return generator.MakeLevelFromFile(path, difficulty);
}

// Everything a run needs after its start, kept for the result line.
struct RunState {
  GameBoard board;
  BoardSyncMeter meter;
  BoardTestPlayer* bot = nullptr;
  std::shared_ptr<ConfigSongDataItem> song;
  std::string ended = "running";
  double startedAt = 0.0;
  int bestBefore = 0;
  bool recorded = false;  // the profile has this run's result
};

RunState& Run() {
  static RunState* state = new RunState();  // lives until the process ends, like the board
  return *state;
}

// A finished run's best score, stars and crowns go into the player's song record.
void RecordResult() {
  RunState& run = Run();
  if (run.recorded || !run.song) return;
  run.recorded = true;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return;
  const int score = Counter::GetQuantity(Counter::KeyScore);
  const int star = TessaroGameplayData::Instance().Star();
  PlayerSongModel& record = player->song_data[run.song->id];
  record.id = run.song->id;
  record.score = std::max(record.score, score);
  record.star = std::max(record.star, std::min(star, 3));
  record.crown = std::max(record.crown, std::max(star - 3, 0));
  PlayerDataService::Instance().ForceSave();
}

// A ticking limit on the run's length, in seconds of the clock's real time.
// Ends a developer run after its time or its loops.
class RunTimer : public host::Component {
 public:
  double limit = 0.0;  // clock seconds; 0: no limit
  int loops = 0;       // loops of the level; 0: no limit
  int segments = 1;
  void Update() override {
    const char* reason = nullptr;
    if (limit > 0.0 && host::Engine::Get().clock().unscaledTime() - Run().startedAt >= limit) {
      reason = "time";
    }
    if (loops > 0 && TessaroGameplayData::Instance().inGameTrack >= loops * segments) {
      reason = "loops";
    }
    if (reason == nullptr) return;
    if (Run().ended == "running") Run().ended = reason;
    host::Engine::Get().RequestQuit();
  }
};

}  // namespace

fs::path FindContentPack(const Options& options) {
  if (!options.contentDir.empty()) return options.contentDir;
  if (const char* env = std::getenv("TILES_CONTENT_DIR"); env != nullptr && *env != '\0')
    return env;
  // Next to the executable, or up the tree from it (a build folder inside the source tree).
  for (fs::path dir = ExecutableFolder(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (IsPack(dir / "content" / "pack")) return dir / "content" / "pack";
  }
#ifdef TILES_SOURCE_DIR
  if (IsPack(fs::path(TILES_SOURCE_DIR) / "content" / "pack")) {
    return fs::path(TILES_SOURCE_DIR) / "content" / "pack";
  }
#endif
  return "content/pack";
}

bool BoardWantsRealClock(const Options& options) {
  return options.dev.realtime;
}

int StartBoard(const Options& options) {
  const fs::path pack = FindContentPack(options);
  const Options::DevRun& dev = options.dev;
  const bool fromFile = IsNoteFile(options.play);
  if (options.dev.seeded) SeedBoardRandom(dev.seed);

  std::shared_ptr<ConfigSongDataItem> song;
  fs::path notePath, audioPath;
  if (fromFile) {
    if (dev.audio.empty()) {
      std::fprintf(stderr, "tiles: --play %s needs --audio FILE.mp3|.wav\n", options.play.c_str());
      return 2;
    }
    song = std::make_shared<ConfigSongDataItem>();
    song->id = 0;
    song->storeID = fs::path(options.play).stem().string();
    song->songName = song->storeID;
    song->urlNoteData = options.play;
    song->urlAudioFile = dev.audio;
    song->beginDistanceBySecond = kDefaultDistance;
    song->addExtraDistance = kDefaultDistance * kDefaultLeadInMs / 1000.0f;
    notePath = options.play;
    audioPath = dev.audio;
  } else {
    const auto catalogueText = host::ReadWholeFile(pack / "songs.tsv");
    if (!catalogueText) {
      std::fprintf(stderr, "tiles: no song catalogue in %s\n", pack.c_str());
      return 1;
    }
    Result<std::shared_ptr<ConfigSongData>> loaded = ConfigSongData::LoadCatalogue(*catalogueText);
    if (!loaded) {
      std::fprintf(stderr, "tiles: the song catalogue cannot be read: %s\n",
                   loaded.Error().c_str());
      return 1;
    }
    std::shared_ptr<ConfigSongData> catalogue = std::move(loaded).Value();
    ConfigManager::Instance().configSongData = catalogue;
    // No song named: the first of the catalogue (the gentlest, which the tutorial plays).
    std::shared_ptr<const ConfigSongDataItem> chosen =
        options.play.empty() ? catalogue->Records().front() : nullptr;
    for (const auto& item : catalogue->Records()) {
      if (item->storeID == options.play || std::to_string(item->id) == options.play) chosen = item;
    }
    if (!chosen) {
      std::fprintf(stderr, "tiles: no song %s in the catalogue; songs:", options.play.c_str());
      for (const auto& item : catalogue->Records())
        std::fprintf(stderr, " %s", item->storeID.c_str());
      std::fprintf(stderr, "\n");
      return 2;
    }
    song = std::make_shared<ConfigSongDataItem>(*chosen);
    // Catalogue addresses are resolved inside the pack only.
    const Result<fs::path> packNote = song->GetPackNoteDataPath(pack);
    const Result<fs::path> packAudio = song->GetPackAudioFilePath(pack);
    for (const Result<fs::path>* path : {&packNote, &packAudio}) {
      if (!*path) {
        std::fprintf(stderr, "tiles: song %s: %s\n", song->storeID.c_str(), path->Error().c_str());
        return 1;
      }
    }
    notePath = *packNote;
    audioPath = dev.audio.empty() ? *packAudio : fs::path(dev.audio);
  }
  // The level's shape from the command line, for pack songs and note files alike.
  if (dev.distance > 0.0f) {
    const float leadIn = song->beginDistanceBySecond > 0.0f
                             ? song->addExtraDistance / song->beginDistanceBySecond
                             : kDefaultLeadInMs / 1000.0f;
    song->beginDistanceBySecond = dev.distance;
    song->addExtraDistance = dev.distance * leadIn;
  }
  if (dev.leadInMs >= 0.0f) {
    song->addExtraDistance = song->beginDistanceBySecond * dev.leadInMs / 1000.0f;
  }
  // (The record's segment lists are read once and kept, so nothing reads them before they are
  // final.)
  std::size_t segments = dev.clip.size();
  if (segments == 0) {
    segments = fromFile
                   ? 3
                   : std::max<std::size_t>(
                         1, ConfigSongDataItem::GetListFloatFromString(song->str_SongClip).size());
  }
  if (!dev.speed.empty() && dev.speed.size() != segments) {
    std::fprintf(stderr, "tiles: --speed needs one factor per segment of --clip\n");
    return 2;
  }
  if (!dev.clip.empty()) song->str_SongClip = JoinNumbers(dev.clip);
  if (!dev.speed.empty()) song->str_SongSpeed = JoinNumbers(dev.speed);
  GlobalService::Instance()->SetCurrentSongPlay(song);
  // The player's record, after the catalogue (a new record starts with its first song).
  PlayerDataService::Instance().Init();

  Difficulty difficulty = song->difficult;
  if (!options.difficulty.empty()) {
    const auto named = DifficultyFromName(options.difficulty);
    if (!named) {
      std::fprintf(stderr, "tiles: unknown difficulty %s\n", options.difficulty.c_str());
      return 2;
    }
    difficulty = *named;
  }

  // Messages name the files as the catalogue or the command line gave them.
  const std::string noteName = song->urlNoteData;
  const std::string audioName = dev.audio.empty() ? song->urlAudioFile : dev.audio;
  if (!fs::exists(notePath)) {
    std::fprintf(stderr, "tiles: the note file %s is missing\n", noteName.c_str());
    return 1;
  }
  if (fromFile && dev.clip.empty()) {
    // A note file comes without segments: three equal parts of its tiles' span, so the run has
    // its stars and its segment speeds. A copy of the record measures the span.
    ConfigSongDataItem probe = *song;
    probe.str_SongClip = "0";
    probe.str_SongSpeed = "1";
    const Result<std::vector<NoteData>> once = MakeLevel(probe, notePath, difficulty);
    const float span = once ? once->back().timeAppear : 0.0f;
    song->str_SongClip =
        span > 0.0f ? JoinNumbers({0.0f, span / 3.0f, 2.0f * span / 3.0f}) : std::string("0,0,0");
    if (dev.speed.empty()) song->str_SongSpeed = "1,1,1";
  }
  Result<std::vector<NoteData>> level = MakeLevel(*song, notePath, difficulty);
  if (!level) {
    std::fprintf(stderr, "tiles: no level in %s: %s\n", noteName.c_str(), level.Error().c_str());
    return 1;
  }
  const float lastNoteTime = level->back().timeAppear;
  TessaroGameplayData::Instance().difficult = difficulty;
  TessaroGameplayData::Instance().SetNotesData(std::move(level).Value());

  // Headless runs step the song's output with the game's clock, so a song position means what
  // it means in a real run; --realtime plays it on the silent output that keeps real time.
  if (dev.realtime) {
    NativeAudioPlayer::Instance()->UseSilentOutput();
  } else if (options.headless) {
    NativeAudioPlayer::Instance()->UseSteppedOutputDrivenBy(host::Engine::Get());
  }
  // A run without its song is no run: the player hears nothing and no press plays a note.
  if (!TessaroNativeAudio::Instance().LoadMusicPlayer(audioPath.string())) {
    std::fprintf(stderr,
                 "tiles: the song audio %s cannot be loaded; the song player's reason is in the "
                 "log above\n",
                 audioName.c_str());
    return 1;
  }
  // A cut file decodes as far as it goes. The pack's songs end within a few seconds of their
  // notes, so one that ends a quarter of the way short of them is a cut file, not a song.
  constexpr float kShortestSongShare = 0.75f;
  const float clipLength = TessaroNativeAudio::Instance().GetClipLength();
  if (clipLength < kShortestSongShare * lastNoteTime) {
    std::fprintf(stderr,
                 "tiles: the song audio %s is cut short: it lasts %.1f s but its notes run to "
                 "%.1f s\n",
                 audioName.c_str(), static_cast<double>(clipLength),
                 static_cast<double>(lastNoteTime));
    return 1;
  }

  RunState& run = Run();
  run.song = song;
  if (PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData()) {
    const auto it = player->song_data.find(song->id);
    run.bestBefore = it == player->song_data.end() ? 0 : it->second.score;
  }
  host::GameObject* soundObj = host::CurrentWorld().CreateObject("TessaroSoundControl");
  auto* sound = soundObj->AddComponent<TessaroSoundControl>();
  run.board = GameBoard::Build(sound);
  run.meter.Attach(*run.board.board);
  if (AudioEffectManager::HasInstance()) {
    AudioEffectManager::Instance()->StopBG();
    AudioEffectManager::Instance()->PlayGoToGame();
  }
  run.board.StartRun();
  run.startedAt = host::Engine::Get().clock().unscaledTime();
  const bool devRun = IsDevRun(options);
  if (devRun) {
    // A developer run is one run: it ends with the game over or the time limit.
    run.board.stream->OnGameOver.push_back([] {
      const auto cause = InGameUIController::Instance()->lastGameOver;
      Run().ended =
          cause == InGameUIController::GameOverCause::WrongPress ? "wrong press" : "missed";
      RecordResult();
      host::Engine::Get().RequestQuit();
    });
    if (dev.seconds > 0.0 || dev.loops > 0) {
      auto* timer = run.board.root->AddComponent<RunTimer>();
      timer->limit = dev.seconds;
      timer->loops = dev.loops;
      timer->segments = static_cast<int>(song->SongTrackClip().size());
    }
  } else {
    // Until the result screen exists, a finished run shows its score and the board is set up
    // again for another go.
    run.board.stream->OnGameOver.push_back([] {
      host::Log::Info("Score " + std::to_string(Counter::GetQuantity(Counter::KeyScore)));
      RecordResult();
      host::Tweens()
          .DelayedCall(1.5f,
                       [] {
                         Run().recorded = false;
                         Run().board.StartRun();
                       })
          .SetLink(Run().board.root);
    });
  }
  const std::string bot = !dev.bot.empty() ? dev.bot : (options.autoplay ? "perfect" : "");
  if (!bot.empty()) {
    run.bot = run.board.root->AddComponent<BoardTestPlayer>();
    const float good = 0.5f * (ConfigManager::Instance().GameConfigs().DISTANCE_PERFECT +
                               ConfigManager::Instance().GameConfigs().DISTANCE_GOOD);
    if (bot == "early") run.bot->pressOffset = -good;
    if (bot == "late") run.bot->pressOffset = good;
    if (bot == "sloppy") run.bot->pressJitter = 1.25f * good;
  }
  host::Log::Info("Playing " + song->songName + " (" + ToString(difficulty) + ", " +
                  std::to_string(TessaroGameplayData::Instance().notesData.size()) + " tiles)");
  return 0;
}

int FinishBoard(const Options& options) {
  RunState& run = Run();
  if (run.board.stream == nullptr) return 0;
  if (IsDevRun(options)) {
    if (run.ended == "running") run.ended = "frames";
    RecordResult();
    RunResult result;
    result.song = run.song ? run.song->storeID : std::string();
    result.score = Counter::GetQuantity(Counter::KeyScore);
    const int star = TessaroGameplayData::Instance().Star();
    result.stars = std::min(star, 3);
    result.crowns = std::max(star - 3, 0);
    result.perfect = Counter::pefect;
    result.good = Counter::good;
    result.bad = Counter::bad;
    result.tilesPressed = TessaroGameplayData::Instance().inGamePointPress;
    const int segments = run.song ? static_cast<int>(run.song->SongTrackClip().size()) : 1;
    result.loops = TessaroGameplayData::Instance().inGameTrack / std::max(segments, 1);
    result.state = ToString(run.board.stream->currentState);
    result.ended = run.ended;
    result.seconds = host::Engine::Get().clock().unscaledTime() - run.startedAt;
    result.sync = run.meter.Summarise();
    result.bestBefore = run.bestBefore;
    if (PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData()) {
      result.diamonds = player->Ruby();
      result.lives = player->Life();
    }
    result.seeded = options.dev.seeded;
    result.seed = options.dev.seed;
    std::fputs((RunResultJson(result) + "\n").c_str(), stdout);
    std::fflush(stdout);
  } else {
    RecordResult();
  }
  PlayerDataService::Instance().Save();
  return 0;
}
