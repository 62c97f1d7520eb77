// A run of one song: catalogue, the song's files through the level loader, audio, board.
#include "app/PlayBoard.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/OwnMusicPlay.hpp"
#include "app/RunResult.hpp"
#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "game/BoardStart.hpp"
#include "game/MainGameSceneController.hpp"
#include "gameplay/BandChoice.hpp"
#include "gameplay/BoardSyncMeter.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/LanguageNames.hpp"
#include "host/ui/Localization.hpp"
#include "loader/LevelLoader.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "progression/RunOutcome.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/Result.hpp"

namespace fs = std::filesystem;

namespace {

bool IsPack(const fs::path& dir) {
  return fs::exists(dir / "songs.tsv");
}

fs::path ExecutableFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

constexpr float kDefaultDistance = 1000.0f;  // board units per second of a note file's level
constexpr float kDefaultLeadInMs = 1000.0f;

bool IsNoteFile(const std::string& play) {
  const std::string extension = fs::path(play).extension().string();
  return extension == ".mid" || extension == ".midi" || extension == ".MID";
}

// A test player that misses on purpose plays as a player would: its lost run goes on to the
// continue offer and the result screen.
bool IsDevRun(const Options& options) {
  return (!options.dev.bot.empty() && options.dev.missAt == 0) || options.dev.seconds > 0.0 ||
         options.dev.loops > 0;
}

// The test player's press timing from its name.
void SetUpTestPlayer(BoardTestPlayer& bot, const Options& options, const std::string& name) {
  const GameConfigModel& config = ConfigManager::Instance().GameConfigs();
  const float good = 0.5f * (config.DISTANCE_PERFECT + config.DISTANCE_GOOD);
  if (name == "early") bot.pressOffset = -good;
  if (name == "late") bot.pressOffset = good;
  if (name == "sloppy") bot.pressJitter = 1.25f * good;
  bot.missAtPress = options.dev.missAt;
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

// The pack's song catalogue into the configuration holder. 0, or the exit code after printing
// why.
int LoadPackCatalogue(const fs::path& pack, std::shared_ptr<ConfigSongData>& catalogue) {
  const auto catalogueText = host::ReadWholeFile(pack / "songs.tsv");
  if (!catalogueText) {
    std::fprintf(stderr, "tiles: no song catalogue in %s\n", pack.c_str());
    return 1;
  }
  Result<std::shared_ptr<ConfigSongData>> loaded = ConfigSongData::LoadCatalogue(*catalogueText);
  if (!loaded) {
    std::fprintf(stderr, "tiles: the song catalogue cannot be read: %s\n", loaded.Error().c_str());
    return 1;
  }
  catalogue = std::move(loaded).Value();
  if (catalogue->Records().empty()) {
    std::fprintf(stderr, "tiles: the song catalogue in %s lists no song\n", pack.c_str());
    return 1;
  }
  ConfigManager::Instance().configSongData = catalogue;
  return 0;
}

// A catalogue song by store id or id; null when there is none.
std::shared_ptr<const ConfigSongDataItem> FindSong(const ConfigSongData& catalogue,
                                                   const std::string& name) {
  std::shared_ptr<const ConfigSongDataItem> chosen;
  for (const auto& song : catalogue.Records()) {
    if (song->storeID == name || std::to_string(song->id) == name) chosen = song;
  }
  return chosen;
}

int NoSuchSong(const ConfigSongData& catalogue, const std::string& name) {
  std::fprintf(stderr, "tiles: no song %s in the catalogue; songs:", name.c_str());
  for (const auto& song : catalogue.Records()) std::fprintf(stderr, " %s", song->storeID.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

// The board's random choices, seeded in one place (the board's and the level's generators).
void SeedBoardRandom(std::uint32_t seed) {
  GameRandom::Seed(seed);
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

// The finished run's outcome by the result screen's rule, against the record before it.
RunOutcome OutcomeNow() {
  RunState& run = Run();
  const TessaroGameplayData& data = TessaroGameplayData::Instance();
  RunTally tally;
  tally.score = Counter::GetQuantity(Counter::KeyScore);
  tally.star = data.Star();
  tally.perfect = Counter::pefect;
  RunRecordBefore before;
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player != nullptr && run.song) {
    before.song = BandChoice::BestBefore(*player, *run.song, data.difficult);
  }
  return RunOutcome::Of(tally, run.song ? run.song->id : -1, before, RunOutcome::ConfigNow());
}

// A finished run's best score, stars and crowns go into the player's song record.
void RecordResult() {
  RunState& run = Run();
  if (run.recorded || !run.song) return;
  run.recorded = true;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return;
  const RunOutcome outcome = OutcomeNow();
  if (outcome.bestChanged) {
    BandChoice::StoreBest(*player, *run.song, TessaroGameplayData::Instance().difficult,
                          outcome.best);
  }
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

// The pack's own checks of a song before it is fetched from the pack: addresses inside the pack
// only, the note file present and making a level. 0, or the exit code after printing why.
int CheckPackSong(const ConfigSongDataItem& song, const fs::path& pack, Difficulty difficulty) {
  // A song without a note file gets its level from its audio: only its address is checked.
  const bool analysed = song.urlNoteData.empty();
  const Result<fs::path> notePath =
      analysed ? Result<fs::path>::Ok({}) : song.GetPackNoteDataPath(pack);
  const Result<fs::path> audioPath = song.GetPackAudioFilePath(pack);
  for (const Result<fs::path>* path : {&notePath, &audioPath}) {
    if (!*path) {
      std::fprintf(stderr, "tiles: song %s: %s\n", song.storeID.c_str(), path->Error().c_str());
      return 1;
    }
  }
  if (analysed) return 0;
  if (!fs::exists(*notePath)) {
    std::fprintf(stderr, "tiles: the note file %s is missing\n", song.urlNoteData.c_str());
    return 1;
  }
  MidiNoteGenerator generator(
      NoteGeneratorContext::From(song, ConfigManager::Instance().GameConfigs()));
  Result<std::vector<NoteData>> level = generator.MakeLevelFromFile(*notePath, difficulty);
  if (!level) {
    std::fprintf(stderr, "tiles: no level in %s: %s\n", song.urlNoteData.c_str(),
                 level.Error().c_str());
    return 1;
  }
  return 0;
}

// A cut file decodes as far as it goes, so a song whose audio ends before its last tile's
// note (in song time, through the song's segments) is a cut file. The message, or "".
std::string CutShort(const ConfigSongDataItem& song, const std::string& audioName) {
  const float clipLength = TessaroNativeAudio::Instance().GetClipLength();
  const auto& notes = TessaroGameplayData::Instance().notesData;
  if (notes.empty()) return {};
  const double lastNote = TessaroSoundControl::GameTimeToSongTime(
      notes.back().timeAppear, song.SongTrackClip(), song.SongTrackSpeed());
  if (clipLength >= lastNote) return {};
  char text[512];
  std::snprintf(text, sizeof text,
                "tiles: the song audio %s is cut short: it lasts %.1f s but its last note is at "
                "%.1f s\n",
                audioName.c_str(), static_cast<double>(clipLength), lastNote);
  return text;
}

// The song audio the loader handed to the song player must be the whole song. A stored copy
// that is not is removed, so the next run fetches it again. 0, or the exit code.
int CheckLoadedAudio(const ConfigSongDataItem& song) {
  auto refuse = [&song] {
    std::error_code ec;
    fs::remove(song.GetLocalAudioFilePath(), ec);
    return 1;
  };
  const float clipLength = TessaroNativeAudio::Instance().GetClipLength();
  if (clipLength < 0.0f) {
    std::fprintf(stderr,
                 "tiles: the song audio %s cannot be loaded; the song player's reason is in the "
                 "log above\n",
                 song.urlAudioFile.c_str());
    return refuse();
  }
  if (const std::string cut = CutShort(song, song.urlAudioFile); !cut.empty()) {
    std::fputs(cut.c_str(), stderr);
    return refuse();
  }
  return 0;
}

// A run's start as the result line sees it: the song, its best before the run, the start time.
void NoteRunStart(const std::shared_ptr<ConfigSongDataItem>& song) {
  RunState& run = Run();
  run.song = song;
  run.recorded = false;
  run.bestBefore = 0;
  if (PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData()) {
    const auto it = player->song_data.find(song->id);
    run.bestBefore = it == player->song_data.end() ? 0 : it->second.score;
  }
  run.startedAt = host::Engine::Get().clock().unscaledTime();
}

// On a board that exists: the end of a developer run (its game over, time or loops) and the
// test player. Once per board.
void AttachPlayers(const Options& options, const std::shared_ptr<ConfigSongDataItem>& song) {
  const Options::DevRun& dev = options.dev;
  RunState& run = Run();
  run.meter.Attach(*run.board.board);
  if (IsDevRun(options)) {
    // A developer run is one run: it ends with the game over, its time or its loops.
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
  }
  const std::string bot = !dev.bot.empty() ? dev.bot : (options.autoplay ? "perfect" : "");
  if (!bot.empty()) {
    run.bot = run.board.root->AddComponent<BoardTestPlayer>();
    SetUpTestPlayer(*run.bot, options, bot);
  }
}

void BuildBoard(const Options& options, const std::shared_ptr<ConfigSongDataItem>& song) {
  const Difficulty difficulty = TessaroGameplayData::Instance().difficult;
  RunState& run = Run();
  // The mode is asked for as the menus ask for it; the board turns it into the run's mode.
  if (options.tutorial) TessaroGameplayData::Instance().btnFunc = BtnFunc::Tutorial;
  run.board = BoardStart::Build();
  BoardStart::StartRun(run.board);
  if (options.listen) run.board.board->PlayAutoGame();
  NoteRunStart(song);
  AttachPlayers(options, song);
  if (!IsDevRun(options)) {
    // A finished --play run shows its score and the board is set up again for another go
    // (the game screen of --song has the continue offer and the result screen instead).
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
  host::Log::Info("Playing " + song->songName + " (" + ToString(difficulty) + ", " +
                  std::to_string(TessaroGameplayData::Instance().notesData.size()) + " tiles)");
}

}  // namespace

fs::path FindContentPack(const Options& options) {
  if (!options.contentDir.empty()) return options.contentDir;
  if (const char* env = std::getenv("TILES_CONTENT_DIR"); env != nullptr && *env != '\0')
    return env;
  // Next to the executable, or up the tree from it (a build folder inside the source tree).
  for (fs::path dir = ExecutableFolder(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (IsPack(dir / "content" / "pack")) return dir / "content" / "pack";
    // An installed game: <prefix>/bin/tiles beside <prefix>/share/tiles/content/pack.
    if (IsPack(dir / "share" / "tiles" / "content" / "pack")) {
      return dir / "share" / "tiles" / "content" / "pack";
    }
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

namespace {

// Headless runs step the song's output with the game's clock, so a song position means what it
// means in a real run; --realtime plays it on the silent output that keeps real time.
void ChooseSongOutput(const Options& options) {
  if (options.dev.realtime) {
    NativeAudioPlayer::Instance()->UseSilentOutput();
  } else if (options.headless) {
    NativeAudioPlayer::Instance()->UseSteppedOutputDrivenBy(host::Engine::Get());
  }
}

// The level's shape from the command line, for pack songs and note files alike. 0, or the exit
// code. (The record's segment lists are read once and kept, so nothing reads them before this.)
int ApplyLevelFlags(const Options::DevRun& dev, bool fromFile, ConfigSongDataItem& song) {
  if (dev.distance > 0.0f) {
    const float leadIn = song.beginDistanceBySecond > 0.0f
                             ? song.addExtraDistance / song.beginDistanceBySecond
                             : kDefaultLeadInMs / 1000.0f;
    song.beginDistanceBySecond = dev.distance;
    song.addExtraDistance = dev.distance * leadIn;
  }
  if (dev.leadInMs >= 0.0f) {
    song.addExtraDistance = song.beginDistanceBySecond * dev.leadInMs / 1000.0f;
  }
  std::size_t segments = dev.clip.size();
  if (segments == 0) {
    segments = fromFile
                   ? 3
                   : std::max<std::size_t>(
                         1, ConfigSongDataItem::GetListFloatFromString(song.str_SongClip).size());
  }
  if (!dev.speed.empty() && dev.speed.size() != segments) {
    std::fprintf(stderr, "tiles: --speed needs one factor per segment of --clip\n");
    return 2;
  }
  if (!dev.clip.empty()) song.str_SongClip = JoinNumbers(dev.clip);
  if (!dev.speed.empty()) song.str_SongSpeed = JoinNumbers(dev.speed);
  return 0;
}

// `--play FILE.mid --audio FILE`: a level of any note file, straight from the developer's files.
int StartFileBoard(const Options& options, Difficulty difficulty) {
  const Options::DevRun& dev = options.dev;
  std::string audio = dev.audio;
  if (audio.empty()) {
    const Result<fs::path> sound = SoundOfNoteFile(options.play);
    if (!sound) {
      std::fprintf(stderr, "tiles: --play %s: %s; give --audio FILE.mp3|.wav\n",
                   options.play.c_str(), sound.Error().c_str());
      return 1;
    }
    audio = sound->string();
  }
  auto song = std::make_shared<ConfigSongDataItem>();
  song->id = 0;
  song->storeID = fs::path(options.play).stem().string();
  song->songName = song->storeID;
  song->urlNoteData = options.play;
  song->urlAudioFile = audio;
  song->difficult = difficulty;
  song->beginDistanceBySecond = kDefaultDistance;
  song->addExtraDistance = kDefaultDistance * kDefaultLeadInMs / 1000.0f;
  if (const int code = ApplyLevelFlags(dev, true, *song); code != 0) return code;
  const fs::path notePath = options.play;
  if (!fs::exists(notePath)) {
    std::fprintf(stderr, "tiles: the note file %s is missing\n", notePath.c_str());
    return 1;
  }
  if (dev.clip.empty()) {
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
  GlobalService::Instance()->SetCurrentSongPlay(song);
  PlayerDataService::Instance().Init();
  Result<std::vector<NoteData>> level = MakeLevel(*song, notePath, difficulty);
  if (!level) {
    std::fprintf(stderr, "tiles: no level in %s: %s\n", notePath.c_str(), level.Error().c_str());
    return 1;
  }
  TessaroGameplayData::Instance().difficult = difficulty;
  TessaroGameplayData::Instance().SetPlacedNotesData(std::move(level).Value());
  ChooseSongOutput(options);
  if (const Result<bool> loaded = TessaroNativeAudio::Instance().LoadMusicPlayer(audio); !loaded) {
    std::fprintf(stderr, "tiles: the song audio %s cannot be loaded: %s\n", audio.c_str(),
                 loaded.Error().c_str());
    return 1;
  }
  if (const std::string cut = CutShort(*song, audio); !cut.empty()) {
    std::fputs(cut.c_str(), stderr);
    return 1;
  }
  BuildBoard(options, song);
  return 0;
}

}  // namespace

int StartBoard(const Options& options) {
  const fs::path pack = FindContentPack(options);
  if (options.dev.seeded) SeedBoardRandom(options.dev.seed);
  Difficulty difficulty = Difficulty::Advanced;
  if (!options.difficulty.empty()) {
    const auto named = DifficultyFromName(options.difficulty);
    if (!named) {
      std::fprintf(stderr, "tiles: unknown difficulty %s\n", options.difficulty.c_str());
      return 2;
    }
    difficulty = *named;
  }
  if (IsNoteFile(options.play)) return StartFileBoard(options, difficulty);

  std::shared_ptr<ConfigSongData> catalogue;
  if (const int code = LoadPackCatalogue(pack, catalogue); code != 0) return code;

  // No song named: the first of the catalogue (the gentlest, which the tutorial plays).
  std::shared_ptr<const ConfigSongDataItem> chosen =
      options.play.empty() ? catalogue->Records().front() : FindSong(*catalogue, options.play);
  OwnMusicPlay ownMusic;
  if (OwnMusicPlay::Names(options.play)) {
    if (const int code = ownMusic.Choose(options); code != 0) return code;
    chosen = ownMusic.record;
  }
  if (!chosen) return NoSuchSong(*catalogue, options.play);
  auto song = std::make_shared<ConfigSongDataItem>(*chosen);
  // Without --difficulty: the player's band for this song when they chose one, else the
  // catalogue's.
  if (options.difficulty.empty()) difficulty = BandChoice::BandFor(*song);
  if (const int code = ApplyLevelFlags(options.dev, false, *song); code != 0) return code;
  const bool fromPack = options.contentUrl.empty();
  if (fromPack && !OwnMusicPlay::Names(options.play)) {
    if (const int code = CheckPackSong(*song, pack, difficulty); code != 0) return code;
  }

  // The song's files come through the level loader from the content base (the pack as a local
  // folder, or --content-url) into the data folder's cache, as the game scene gets them.
  song->difficult = difficulty;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  // The player's record, after the catalogue (a new record starts with its first song).
  PlayerDataService::Instance().Init();
  ChooseSongOutput(options);
  host::net::UrlPolicy::SetContentBase(fromPack ? pack.string() : options.contentUrl);
  if (const auto texts = host::ReadWholeFile(pack / "localization.csv")) {
    host::Localization::Instance().LoadCSV(*texts);
  }
  enum class Loading { Running, Ready, Failed };
  auto state = std::make_shared<Loading>(Loading::Running);
  host::GameObject* loaderObj = host::CurrentWorld().CreateObject("LevelLoader");
  auto* loader = loaderObj->AddComponent<LevelLoader>();
  ownMusic.SetUp(*loader);
  loader->OnSongParsed.Add([state, loaderObj](bool) {
    *state = Loading::Ready;
    host::CurrentWorld().Destroy(loaderObj);
  });
  loader->OnDownloadSongError.Add([state, song, loader, loaderObj](const std::string& message) {
    if (loader->lastErrorKey == LevelLoader::kKeyAudioFailed) {
      std::fprintf(stderr, "tiles: the song audio %s cannot be loaded: %s\n",
                   song->urlAudioFile.c_str(), message.c_str());
    } else {
      std::fprintf(stderr, "tiles: %s cannot be played: %s\n", song->songName.c_str(),
                   message.c_str());
    }
    *state = Loading::Failed;
    host::CurrentWorld().Destroy(loaderObj);
  });
  loader->DownLoadAndCacheSongData();
  // The loader fetches on later frames and counts its stall checks in the clock's real time, so
  // every loading frame also takes that long on the wall: a headless run's fast virtual frames
  // must not make a download look stalled.
  host::Engine& engine = host::Engine::Get();
  const double step =
      engine.clock().mode() == host::Clock::Mode::Virtual ? engine.clock().virtualStep() : 1.0 / 60;
  while (*state == Loading::Running && !engine.QuitRequested() && host::Engine::StopSignal() == 0) {
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::duration<double>(step));
  }
  if (*state == Loading::Running) return 0;  // stopped while loading: a clean stop, no run
  if (*state != Loading::Ready) return 1;
  // A run without its song is no run: the player hears nothing and no press plays a note.
  if (const int code = CheckLoadedAudio(*song); code != 0) return code;
  if (!options.dev.audio.empty()) {
    const Result<bool> loaded = TessaroNativeAudio::Instance().LoadMusicPlayer(options.dev.audio);
    if (!loaded) {
      std::fprintf(stderr, "tiles: the song audio %s cannot be loaded: %s\n",
                   options.dev.audio.c_str(), loaded.Error().c_str());
      return 1;
    }
  }
  BuildBoard(options, song);
  return 0;
}

namespace {

// While the game screen loads on a headless run's fast virtual frames, each frame also takes its
// step on the wall, so the loader's stall checks (in real time) see a download at its own pace.
// Set when a developer run's song could not be loaded: the process ends with 1.
bool songSceneFailed = false;

class LoadPacer : public host::Component {
 public:
  MainGameSceneController* scene = nullptr;
  // A developer run has nobody to press retry: a failed load ends it.
  bool devRun = false;
  void Update() override {
    if (scene == nullptr || scene->currentState == UIState::TransitioningToGamePlay) return;
    if (devRun && (scene->currentState == UIState::DownloadError ||
                   scene->currentState == UIState::ParseError)) {
      if (!songSceneFailed) {
        const auto song = GlobalService::Instance()->CurrentSongPlay();
        std::fprintf(stderr, "tiles: %s cannot be played; the reason is in the log above\n",
                     song ? song->songName.c_str() : "the song");
      }
      songSceneFailed = true;
      host::Engine::Get().RequestQuit();
      return;
    }
    host::Clock& clock = host::Engine::Get().clock();
    if (clock.mode() != host::Clock::Mode::Virtual) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(clock.virtualStep()));
  }
};

}  // namespace

namespace {

// A table of the pack read as start-up would have it; a table that cannot be read stays unset,
// with the reason in the log.
template <class Table>
void LoadPackTable(const fs::path& file, std::shared_ptr<Table>& into) {
  const auto text = host::ReadWholeFile(file);
  if (!text) {
    host::Log::Warning("The pack's " + file.filename().string() + " cannot be read");
    return;
  }
  auto table = std::make_shared<Table>();
  std::string error;
  if (!table->AppendConfigFromData(*text, &error) || table->isEmpty()) {
    host::Log::Warning("The pack's " + file.filename().string() + " cannot be used: " +
                       (error.empty() ? std::string("it holds no row") : error));
    return;
  }
  into = std::move(table);
}

}  // namespace

int StartSongScene(const Options& options) {
  const fs::path pack = FindContentPack(options);
  if (options.dev.seeded) SeedBoardRandom(options.dev.seed);
  std::shared_ptr<ConfigSongData> catalogue;
  if (const int code = LoadPackCatalogue(pack, catalogue); code != 0) return code;
  std::shared_ptr<const ConfigSongDataItem> chosen = FindSong(*catalogue, options.song);
  if (!chosen) return NoSuchSong(*catalogue, options.song);
  auto song = std::make_shared<ConfigSongDataItem>(*chosen);
  if (!options.difficulty.empty()) {
    const auto named = DifficultyFromName(options.difficulty);
    if (!named) {
      std::fprintf(stderr, "tiles: unknown difficulty %s\n", options.difficulty.c_str());
      return 2;
    }
    song->difficult = *named;
  }
  if (const int code = ApplyLevelFlags(options.dev, false, *song); code != 0) return code;
  const bool fromPack = options.contentUrl.empty();
  if (fromPack) {
    if (const int code = CheckPackSong(*song, pack, song->difficult); code != 0) return code;
  }

  // What start-up has done by the time the song list can start a song: the game settings
  // (prices, lives, continue rules) among them.
  if (const auto text = host::ReadWholeFile(pack / "config.json")) {
    std::string error;
    if (auto configs = GameConfigModel::FromJsonText(*text, &error)) {
      ConfigManager::Instance().GameConfigs() = std::move(*configs);
    } else {
      host::Log::Warning("The pack's game settings cannot be read (" + error +
                         "); the built-in ones are used");
    }
  }
  // The user levels and the day's quests, which the result screen pays out.
  LoadPackTable(pack / "levels.tsv", ConfigManager::Instance().configUserLevel);
  LoadPackTable(pack / "quests.tsv", ConfigManager::Instance().configDailyQuest);
  GlobalService::Instance()->SetCurrentSongPlay(song);
  PlayerDataService::Instance().Init();
  LivesManager::Instance()->Initial();
  ChooseSongOutput(options);
  host::net::UrlPolicy::SetContentBase(fromPack ? pack.string() : options.contentUrl);
  if (const auto texts = host::ReadWholeFile(pack / "localization.csv")) {
    host::Localization::Instance().LoadCSV(*texts);
  }
  // The language the player chose (or the first start took from the system), with its font; a
  // player who never started the game gets the system's, as a first start would give.
  std::string language = host::Settings::GetString(GameConsts::CACHE_LANGUAGE, "");
  if (language.empty()) {
    const std::string device = host::Platform::SystemLanguage();
    for (const std::string& known : host::Localization::Instance().languages()) {
      if (host::LanguageNames::Same(known, device)) language = known;
    }
  }
  if (!language.empty() && host::Localization::Instance().SetLanguage(language)) {
    GameSettingInitial& fonts = *GameSettingInitial::Instance();
    fonts.RegisterLanguageFonts();
    fonts.SetupGameFont(language);
  }
  SceneManager::Instance()->Initialize();

  // A developer run follows every run the screen starts with its test player and its limits.
  const bool dev = IsDevRun(options) || options.autoplay || !options.dev.bot.empty();
  MainGameSceneController::Register([options, song, dev](MainGameSceneController& scene) {
    auto* pacer = scene.gameObject().AddComponent<LoadPacer>();
    pacer->scene = &scene;
    pacer->devRun = IsDevRun(options);
    if (options.listen) {
      scene.onRunStarted.Add([&scene] { scene.Board().board->PlayAutoGame(); });
    }
    if (!dev) return;
    scene.onRunStarted.Add([options, song, &scene] {
      const bool first = Run().board.stream == nullptr;
      Run().board = scene.Board();
      NoteRunStart(song);
      if (first) AttachPlayers(options, song);
    });
  });

  // As the song list does: no life left opens the lives pop-up instead of the game.
  if (!LivesManager::Instance()->CanPlaySong()) {
    if (IsDevRun(options)) {
      std::fprintf(stderr, "tiles: no life left to play %s (one comes back every %d s)\n",
                   song->songName.c_str(), ConfigManager::Instance().GameConfigs().secondsPerLife);
      return 1;
    }
    host::Log::Info("No life left: the lives pop-up opens instead of the game");
    LivesManager::Instance()->SuggestRechargeLives();
    return 0;
  }
  // The mode is asked for as the menus ask for it; the board turns it into the run's mode.
  if (options.tutorial) TessaroGameplayData::Instance().btnFunc = BtnFunc::Tutorial;
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
  host::Log::Info("Opening the game screen for " + song->songName);
  return 0;
}

int FinishBoard(const Options& options) {
  if (songSceneFailed) return 1;
  RunState& run = Run();
  if (run.board.stream == nullptr) return 0;
  if (IsDevRun(options)) {
    if (run.ended == "running") run.ended = "frames";
    RecordResult();
    RunResult result;
    result.song = run.song ? run.song->storeID : std::string();
    result.score = Counter::GetQuantity(Counter::KeyScore);
    const RunOutcome outcome = OutcomeNow();
    result.stars = outcome.StarsShown();
    result.crowns = outcome.crowns;
    result.perfect = Counter::pefect;
    result.good = Counter::good;
    result.bad = Counter::bad;
    result.tilesPressed = TessaroGameplayData::Instance().inGamePointPress;
    const int segments = run.song ? static_cast<int>(run.song->SongTrackClip().size()) : 1;
    result.loops = TessaroGameplayData::Instance().inGameTrack / std::max(segments, 1);
    result.levelTiles = static_cast<int>(TessaroGameplayData::Instance().notesData.size());
    result.distancePerSecond = CurrentSongPace().beginDistanceBySecond;
    result.state = ToString(run.board.stream->currentState);
    result.ended = run.ended;
    result.seconds = host::Engine::Get().clock().unscaledTime() - run.startedAt;
    result.sync = run.meter.Summarise();
    result.bestBefore = run.bestBefore;
    if (PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData()) {
      result.diamonds = player->Ruby();
      result.lives = player->Life();
    }
    // Saved before the line is printed, so the line can say whether the record reached the disk.
    PlayerDataService& service = PlayerDataService::Instance();
    // Writes behind the frame report a failure on the main thread, in a later frame: the reports
    // of earlier writes are taken first (a failed one leaves the record owed, so this save
    // writes it again), and this save's own after its write.
    DoOnMainThread* reports = DoOnMainThread::Ensure();
    if (reports != nullptr) reports->HandleTasks();
    const int failuresBefore = service.writeFailures();
    service.Save();
    service.FlushWrites();
    if (reports != nullptr) reports->HandleTasks();
    result.saved =
        service.IsInit() && !service.IsCheckNeedSave() && service.writeFailures() == failuresBefore;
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

void JoinGameScreenRuns(const Options& options) {
  if (options.dev.bot.empty()) return;
  MainGameSceneController::Register([options](MainGameSceneController& scene) {
    scene.onRunStarted.Add([options, &scene] {
      host::GameObject* root = scene.Board().root;
      if (root == nullptr) return;
      // One player for the board's life; each new run on it begins with its start tile.
      if (auto* bot = root->GetComponent<BoardTestPlayer>()) {
        bot->PressStartAgain();
        return;
      }
      SetUpTestPlayer(*root->AddComponent<BoardTestPlayer>(), options, options.dev.bot);
      host::Log::Info("The test player joins the game screen's runs");
    });
  });
}
