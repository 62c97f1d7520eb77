// A run of one song from the content pack: catalogue, level, audio, board.
#include "app/PlayBoard.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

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
  if (!chosen) {
    std::fprintf(stderr, "tiles: no song %s in the catalogue; songs:", options.play.c_str());
    for (const auto& song : catalogue->Records())
      std::fprintf(stderr, " %s", song->storeID.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  auto song = std::make_shared<ConfigSongDataItem>(*chosen);
  GlobalService::Instance()->SetCurrentSongPlay(song);

  Difficulty difficulty = song->difficult;
  if (!options.difficulty.empty()) {
    const auto named = DifficultyFromName(options.difficulty);
    if (!named) {
      std::fprintf(stderr, "tiles: unknown difficulty %s\n", options.difficulty.c_str());
      return 2;
    }
    difficulty = *named;
  }

  // Catalogue addresses are resolved inside the pack only.
  const Result<fs::path> notePath = song->GetPackNoteDataPath(pack);
  const Result<fs::path> audioPath = song->GetPackAudioFilePath(pack);
  for (const Result<fs::path>* path : {&notePath, &audioPath}) {
    if (!*path) {
      std::fprintf(stderr, "tiles: song %s: %s\n", song->storeID.c_str(), path->Error().c_str());
      return 1;
    }
  }
  if (!fs::exists(*notePath)) {
    std::fprintf(stderr, "tiles: the note file %s is missing\n", song->urlNoteData.c_str());
    return 1;
  }
  MidiNoteGenerator generator(
      NoteGeneratorContext::From(*song, ConfigManager::Instance().GameConfigs()));
  Result<std::vector<NoteData>> level = generator.MakeLevelFromFile(*notePath, difficulty);
  if (!level) {
    std::fprintf(stderr, "tiles: no level in %s: %s\n", song->urlNoteData.c_str(),
                 level.Error().c_str());
    return 1;
  }
  const float lastNoteTime = level->back().timeAppear;
  TessaroGameplayData::Instance().difficult = difficulty;
  TessaroGameplayData::Instance().SetNotesData(std::move(level).Value());

  // A run without its song is no run: the player hears nothing and no press plays a note.
  if (!TessaroNativeAudio::Instance().LoadMusicPlayer(audioPath->string())) {
    std::fprintf(stderr,
                 "tiles: the song audio %s cannot be loaded; the song player's reason is in the "
                 "log above\n",
                 song->urlAudioFile.c_str());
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
                 song->urlAudioFile.c_str(), static_cast<double>(clipLength),
                 static_cast<double>(lastNoteTime));
    return 1;
  }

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
  host::Log::Info("Playing " + song->songName + " (" + ToString(difficulty) + ", " +
                  std::to_string(TessaroGameplayData::Instance().notesData.size()) + " tiles)");
  return 0;
}
