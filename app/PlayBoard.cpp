// A run of one song: catalogue, the song's files through the level loader, audio, board.
#include "app/PlayBoard.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/OwnMusicPlay.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/Localization.hpp"
#include "loader/LevelLoader.hpp"
#include "online/GlobalService.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "startup/ConfigManager.hpp"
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
  // A cut file decodes as far as it goes. The pack's songs end within a few seconds of their
  // notes, so one that ends a quarter of the way short of them is a cut file, not a song.
  constexpr float kShortestSongShare = 0.75f;
  const auto& notes = TessaroGameplayData::Instance().notesData;
  const float lastNoteTime = notes.empty() ? 0.0f : notes.back().timeAppear;
  if (clipLength < kShortestSongShare * lastNoteTime) {
    std::fprintf(stderr,
                 "tiles: the song audio %s is cut short: it lasts %.1f s but its notes run to "
                 "%.1f s\n",
                 song.urlAudioFile.c_str(), static_cast<double>(clipLength),
                 static_cast<double>(lastNoteTime));
    return refuse();
  }
  return 0;
}

void BuildBoard(const Options& options, const ConfigSongDataItem& song) {
  const Difficulty difficulty = TessaroGameplayData::Instance().difficult;
  host::GameObject* soundObj = host::CurrentWorld().CreateObject("TessaroSoundControl");
  auto* sound = soundObj->AddComponent<TessaroSoundControl>();
  GameBoard board = GameBoard::Build(sound);
  board.StartRun();
  // Until the result screen exists, a finished run shows its score and the board is set up
  // again for another go.
  board.stream->OnGameOver.push_back([board]() mutable {
    host::Log::Info("Score " + std::to_string(Counter::GetQuantity(Counter::KeyScore)));
    host::Tweens().DelayedCall(1.5f, [board]() mutable { board.StartRun(); }).SetLink(board.root);
  });
  if (options.autoplay) {
    board.root->AddComponent<BoardTestPlayer>();
  }
  host::Log::Info("Playing " + song.songName + " (" + ToString(difficulty) + ", " +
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
  }
#ifdef TILES_SOURCE_DIR
  if (IsPack(fs::path(TILES_SOURCE_DIR) / "content" / "pack")) {
    return fs::path(TILES_SOURCE_DIR) / "content" / "pack";
  }
#endif
  return "content/pack";
}

int StartBoard(const Options& options) {
  const fs::path pack = FindContentPack(options);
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
  std::shared_ptr<ConfigSongData> catalogue = std::move(loaded).Value();
  ConfigManager::Instance().configSongData = catalogue;

  // No song named: the first of the catalogue (the gentlest, which the tutorial plays).
  std::shared_ptr<const ConfigSongDataItem> chosen =
      options.play.empty() ? catalogue->Records().front() : nullptr;
  for (const auto& song : catalogue->Records()) {
    if (song->storeID == options.play || std::to_string(song->id) == options.play) chosen = song;
  }
  OwnMusicPlay ownMusic;
  if (OwnMusicPlay::Names(options.play)) {
    if (const int code = ownMusic.Choose(options); code != 0) return code;
    chosen = ownMusic.record;
  }
  if (!chosen) {
    std::fprintf(stderr, "tiles: no song %s in the catalogue; songs:", options.play.c_str());
    for (const auto& song : catalogue->Records())
      std::fprintf(stderr, " %s", song->storeID.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  auto song = std::make_shared<ConfigSongDataItem>(*chosen);

  Difficulty difficulty = song->difficult;
  if (!options.difficulty.empty()) {
    const auto named = DifficultyFromName(options.difficulty);
    if (!named) {
      std::fprintf(stderr, "tiles: unknown difficulty %s\n", options.difficulty.c_str());
      return 2;
    }
    difficulty = *named;
  }
  const bool fromPack = options.contentUrl.empty();
  if (fromPack && !OwnMusicPlay::Names(options.play)) {
    if (const int code = CheckPackSong(*song, pack, difficulty); code != 0) return code;
  }

  // The song's files come through the level loader from the content base (the pack as a local
  // folder, or --content-url) into the data folder's cache, as the game scene gets them.
  song->difficult = difficulty;
  GlobalService::Instance()->SetCurrentSongPlay(song);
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
  BuildBoard(options, *song);
  return 0;
}
