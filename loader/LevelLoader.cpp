// The level loader's steps: note data (stored or downloaded) into tiles, the song audio into the
// player, and the audio analysis for songs without note data.
#include "loader/LevelLoader.hpp"

#include "audio/TessaroNativeAudio.hpp"
#include "gameplay/BandChoice.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "loader/DownloadFileUtil.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "loader/SongAudioCheck.hpp"
#include "online/GlobalService.hpp"
#include "player/FileUtilities.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiParser.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace fs = std::filesystem;

namespace {

// A note file larger than the reader takes is refused while it downloads.
host::net::RequestOptions NoteFileLimits() {
  host::net::RequestOptions options;
  options.maxBytes = MidiFile::kMaxFileBytes;
  return options;
}

// The result is a view that owns nothing, so the text behind it must outlive every use of the
// span. Callers pass a local string or a download's bytes and finish with the span before that
// owner goes out of scope.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

NoteGeneratorContext ContextOf(const ConfigSongDataItem& song) {
  return NoteGeneratorContext::From(song, ConfigManager::Instance().GameConfigs());
}

}  // namespace

// Download callbacks keep a weak_ptr to alive_ and test expired(). This object holds the strong
// reference, so its destruction makes those callbacks return before they touch a dangling this.
// Storing a copy of the shared_ptr elsewhere would defeat the check.
LevelLoader::LevelLoader() : alive_(std::make_shared<bool>(true)) {}

LevelLoader::~LevelLoader() {
  *alive_ = false;
}

std::string LevelLoader::TextOf(const char* key) {
  return host::Localization::Instance().Get(key);
}

// The argument is ignored; the song comes from GlobalService. The band has to be written before
// PrepareLevelData, because PrepareNoteData reads gameplay.difficult when it generates the tiles.
// With no current song the band stays as it was and PrepareLevelData reports the failure.
void LevelLoader::DownLoadAndCacheSongData(const ConfigSongDataItem* /*songData*/) {
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    // The player's band for this song when they chose one (opt-in), else the song's own.
    TessaroGameplayData::Instance().difficult = BandChoice::BandForRun(*song);
  }
  PrepareLevelData();
}

// Picks the source of the notes in a fixed order: a local note file, audio analysis when the song
// has no note address, the stored copy, then a download. Every path hands over to the next step or
// ends in Fail, so a listener is not left waiting.
void LevelLoader::PrepareLevelData() {
  OnProgressChanged(0.0f);
  ShowUIInfo(true, TextOf(kKeyPreparingNotes));
  // The later steps dereference currentItemSongPlay without a null check, so they may run only
  // after this assignment and the test below.
  currentItemSongPlay = GlobalService::Instance()->CurrentSongPlay();
  if (!currentItemSongPlay) {
    host::Log::Error("No song to prepare: the catalogue is empty");
    Fail(kKeyNoteDownloadFailed);
    return;
  }
  const ConfigSongDataItem& song = *currentItemSongPlay;
  if (!localNoteFile.empty()) {
    const std::optional<std::string> bytes = host::ReadWholeFile(localNoteFile);
    if (!bytes) {
      host::Log::Warning("The note file cannot be read: " + localNoteFile.string());
      Fail(kKeyLevelFailed, "the note file cannot be read");
      return;
    }
    // Passing true for isLocal keeps PrepareNoteData from storing the file again or clearing a
    // cache entry for it.
    PrepareNoteData(AsBytes(*bytes), true);
    return;
  }
  if (song.urlNoteData.empty()) {
    DownloadAndAnalyzeSong();
    return;
  }
  const fs::path stored = song.GetLocalNoteDataPath();
  if (std::optional<std::string> bytes = FileUtilities::LoadFile(stored.string(), true)) {
    PrepareNoteData(AsBytes(*bytes), true);
    return;
  }
  // Tested after the stored copy, so a song whose notes are already on the device gets past this
  // step without a network.
  if (!host::net::UrlPolicy::IsReachable(song.urlNoteData)) {
    Fail(kKeyNoNetwork);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Both callbacks need the alive check. For a download already in the cache, DownloadFileUtil
  // calls the result callback first and the progress callback after it, so the loader may be gone
  // by the second call.
  DownloadFileUtil::Instance()->OnDownloadFile(
      song.urlNoteData,
      [this, alive](WebRequestPtr download) {
        if (alive.expired()) return;
        // DownloadFileUtil passes null when the last attempt stalled, and a request with error
        // text when it failed, so both have to be ruled out before the bytes are read.
        if (download && download->isDone() && download->error().empty()) {
          OnProgressChanged(1.0f);
          PrepareNoteData(AsBytes(download->bytes()), false);
        } else {
          host::Log::Warning(kDownloadFailedLog);
          if (download) host::Log::Warning("The note file download failed: " + download->error());
          Fail(kKeyNoteDownloadFailed);
        }
      },
      [this, alive](float progress) {
        if (!alive.expired()) OnProgressChanged(progress);
      },
      noteDataTimeout, noteDataRetries, NoteFileLimits());
}

// Turns note bytes into tiles for the chosen band, places them, stores a fresh download and moves
// on to the audio. The generator's callbacks capture locals by reference, and their outcome is
// read as soon as GenerateNotes returns.
void LevelLoader::PrepareNoteData(std::span<const std::uint8_t> data, bool isLocal) {
  TessaroGameplayData& gameplay = TessaroGameplayData::Instance();
  MidiNoteGenerator generator(ContextOf(*currentItemSongPlay));
  bool completed = false;
  std::string failure;
  const std::optional<std::string> unreadable = generator.GenerateNotes(
      data, gameplay.difficult,
      [this](float progress, const std::vector<NoteData>&) { OnProgressChanged(progress); },
      [&](std::vector<NoteData> notes) {
        gameplay.SetPlacedNotesData(std::move(notes));
        completed = true;
      },
      [&](const std::string& message) { failure = message; });
  // A failure can arrive as the return value or through the error callback; the returned text wins
  // when both are present. Success is judged by completed alone, so an empty failure text still
  // counts as a failure.
  if (unreadable) failure = *unreadable;
  if (!completed) {
    host::Log::Warning(failure);
    // A downloaded note file that makes no level is not kept in memory either: a retry asks
    // the server again.
    if (!isLocal) ResourceLoaderManager::Instance().ClearWWW(currentItemSongPlay->urlNoteData);
    Fail(kKeyLevelFailed, failure);
    return;
  }
  // Stored only now: a download that does not make a level is fetched again next time.
  if (!isLocal)
    SaveSongFile(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                 currentItemSongPlay->GetLocalNoteDataPath());
  // Reached even when the note file could not be stored: the tiles are already placed in memory,
  // so a full disk costs a new download next time but not this run.
  PrepareSoundTrack();
}

// Builds the level straight from a MIDI file's track 0, without a difficulty band. Tiles are
// placed only after parsing and conversion have both succeeded, so a failure here leaves the
// previously placed notes untouched.
void LevelLoader::PrepareNoteDataPiano(std::span<const std::uint8_t> midiData, bool isLocal) {
  MidiData parsed;
  std::string error;
  if (MidiParser::ParseNotesData(midiData, parsed, nullptr, &error) != 0) {
    host::Log::Warning(error);
    Fail(kKeyLevelFailed, error);
    return;
  }
  ConfigManager& config = ConfigManager::Instance();
  // A file without track 0 is treated as an empty track, so it ends in the same "no note" failure
  // below instead of dereferencing end().
  const auto track = parsed.notesData.find(0);
  const std::vector<MidiNoteData> none;
  std::vector<NoteData> tiles = MidiNoteGenerator::ConvertNotePianoToTessaroNoteData(
      track == parsed.notesData.end() ? none : track->second, ContextOf(*currentItemSongPlay),
      MidiNoteGenerator::ReadAudioLatencySetting(config.GameConfigs()));
  if (tiles.empty()) {
    const std::string message = "The first track of the MIDI file has no note";
    host::Log::Warning(message);
    Fail(kKeyLevelFailed, message);
    return;
  }
  TessaroGameplayData::Instance().SetPlacedNotesData(std::move(tiles));
  if (!isLocal) {
    SaveSongFile(std::string_view(reinterpret_cast<const char*>(midiData.data()), midiData.size()),
                 currentItemSongPlay->GetLocalNoteDataPath());
  }
  PrepareSoundTrack();
}

// Judges a file by its first bytes, so an error page delivered as a successful download is not
// stored as a song. For example, FF FB 90 passes the last test: FB & E0 is E0, FB & 06 is 02, and
// 90 & F0 is 90. A page starting with "<" (3C) fails every test. The size check also covers the
// reads of bytes 0 to 2.
bool LevelLoader::LooksLikeAudio(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  // The cast matters where char is signed: a raw FF byte would be -1 there and never equal 0xFF.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.starts_with("ID3") || bytes.starts_with("OggS") || bytes.starts_with("fLaC")) {
    return true;
  }
  // RIFF is a container for other formats too, so the form type at offset 8 must say WAVE; that
  // takes 12 bytes.
  if (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WAVE") return true;
  // An MPEG audio frame header: eleven set sync bits, a layer and a bit-rate index in range.
  return byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x06) != 0 &&
         (byte(2) & 0xF0) != 0xF0;
}

bool LevelLoader::SaveSongFile(std::string_view bytes, const fs::path& path) {
  if (!FileUtilities::SaveFile(bytes, path.string(), true)) {
    host::Log::Error("The song file could not be stored: " + path.string());
    return false;
  }
  return true;
}

// Calls ready with the path of a playable file, either before returning or later from the download
// callback; on failure it calls Fail and ready is never called. A ready function may capture a
// bare this, because the download callback checks alive before calling it.
void LevelLoader::FetchSongAudio(std::function<void(const fs::path&)> ready) {
  OnProgressChanged(0.0f);
  if (!localAudioFile.empty()) {
    ShowUIInfo(true, TextOf(kKeyPreparingAudio));
    OnProgressChanged(1.0f);
    ready(localAudioFile);
    return;
  }
  const ConfigSongDataItem& song = *currentItemSongPlay;
  const fs::path stored = song.GetLocalAudioFilePath();
  const bool isLocal = FileUtilities::IsFileExist(stored.string(), true);
  ShowUIInfo(true, TextOf(kKeyPreparingAudio));
  if (isLocal) {
    // The player reads the stored file itself; reading it here as well would only cost time.
    OnProgressChanged(1.0f);
    ready(stored);
    return;
  }
  if (song.urlAudioFile.empty()) {
    // Nothing to fetch: waiting would never end.
    host::Log::Warning("The song " + song.storeID + " has no audio address in the catalogue");
    Fail(kKeyAudioFailed);
    return;
  }
  if (!host::net::UrlPolicy::IsReachable(song.urlAudioFile)) {
    Fail(kKeyNoNetwork);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Copied because the callback may run long after this function, when the song reference may no
  // longer be valid.
  const std::string url = song.urlAudioFile;
  DownloadFileUtil::Instance()->OnDownloadFile(
      url,
      [this, alive, url, stored, ready](WebRequestPtr download) {
        if (alive.expired()) return;
        if (!download || !download->isDone() || !download->error().empty()) {
          host::Log::Warning(kDownloadFailedLog);
          if (download) host::Log::Warning("The song audio download failed: " + download->error());
          Fail(kKeyAudioFailed);
          return;
        }
        if (!LooksLikeAudio(download->bytes())) {
          host::Log::Warning(kDownloadFailedLog);
          host::Log::Warning("The song audio download is not a song file: " + url);
          download->Dispose();
          // DownloadFileUtil caches a finished download before handing it over. Without this call
          // a retry would be answered from memory with the same bad, already disposed request.
          ResourceLoaderManager::Instance().ClearWWW(url);
          Fail(kKeyAudioFailed);
          return;
        }
        // A server that sent no length and closed early leaves a body that looks finished.
        if (const std::string cut = SongAudioCheck::CutShortReason(download->bytes());
            !cut.empty()) {
          host::Log::Warning(kDownloadFailedLog);
          host::Log::Warning("The song audio download is cut short: " + cut + " (" + url + ")");
          download->Dispose();
          ResourceLoaderManager::Instance().ClearWWW(url);
          Fail(kKeyAudioFailed);
          return;
        }
        OnProgressChanged(1.0f);
        // The bytes have to be written out before Dispose. The cache entry is then dropped as
        // well, since later runs find the stored file.
        const bool saved = SaveSongFile(download->bytes(), stored);
        download->Dispose();
        ResourceLoaderManager::Instance().ClearWWW(url);
        // Unlike a note file, the audio is loaded from its path, so a failed save ends the
        // attempt.
        if (!saved) {
          Fail(kKeyAudioFailed);
          return;
        }
        ready(stored);
      },
      [this, alive](float progress) {
        if (!alive.expired()) OnProgressChanged(progress);
      },
      audioTimeout, audioRetries);
}

void LevelLoader::PrepareSoundTrack() {
  FetchSongAudio([this](const fs::path& audioFile) {
    TessaroNativeAudio& player = TessaroNativeAudio::Instance();
    if (!player.LoadMusicPlayer(audioFile.string())) {
      // A failed load ends the run only when the song player can really judge files. Otherwise it
      // is logged and the level starts anyway.
      if (player.SongPlayerJudgesFiles()) {
        RefuseSongAudio(audioFile);
        return;
      }
      host::Log::Warning("The song player could not load " + audioFile.string());
    }
    LoadGame();
  });
}

void LevelLoader::FailAudio(const std::string& reason) {
  // The player's own file was never downloaded: say what went wrong with it instead.
  if (!localAudioFile.empty()) {
    Fail(kKeyLevelFailed, reason);
    return;
  }
  Fail(kKeyAudioFailed);
}

// The removal uses the error_code overload, so a file that cannot be deleted does not throw and
// the failure is still reported. For a downloaded song FailAudio drops the detailed reason and
// shows the general audio message.
void LevelLoader::RefuseSongAudio(const fs::path& audioFile) {
  host::Log::Warning("The song player could not load " + audioFile.string());
  // A stored copy the player refuses is removed, so the next try fetches it again rather than
  // start a silent run from it for ever; the player's own files are never touched.
  if (localAudioFile.empty()) {
    std::error_code ec;
    if (fs::remove(audioFile, ec)) host::Log::Info("Removed " + audioFile.string());
  }
  FailAudio("the song player cannot play " + audioFile.filename().string());
}

void LevelLoader::DownloadAndAnalyzeSong() {
  if (songAnalyzer == nullptr) {
    host::Log::Warning("The song " + currentItemSongPlay->storeID +
                       " has no note data and this build has no audio analysis to make its level");
    Fail(kKeyAudioFailed);
    return;
  }
  FetchSongAudio([this](const fs::path& audioFile) {
    // A load failure is only logged here, because the analyser is given the file path and does not
    // depend on the player.
    if (!TessaroNativeAudio::Instance().LoadMusicPlayer(audioFile.string())) {
      host::Log::Warning("The song player could not load " + audioFile.string());
    }
    StartCoroutine(C_AnalyzeSong(audioFile));
  });
}

// The path is taken by value: the coroutine goes on after the caller's reference has ended.
host::Routine LevelLoader::C_AnalyzeSong(fs::path audioFile) {
  // Shared with the analyser, which fills it while this routine waits. Read it only after
  // isDoneAnalyzing returns true.
  auto tileData = std::make_shared<SongTileData>();
  host::Log::Info("Analyzing song from clip " + audioFile.filename().string());
  std::string error;
  if (!songAnalyzer->AnalyzeSong(audioFile, tileData, &error)) {
    host::Log::Warning("The song audio cannot be analysed: " + error);
    FailAudio(error);
    co_return;
  }
  co_await host::NextFrame{};
  // A failed or overlong analysis never becomes done: it ends the wait with the audio's error.
  while (!songAnalyzer->isDoneAnalyzing()) {
    if (songAnalyzer->HasFailed(&error)) {
      host::Log::Warning("The song audio cannot be analysed: " + error);
      FailAudio(error);
      co_return;
    }
    // Polling twice a second means a finished analysis may be noticed up to about half a second
    // late.
    co_await host::WaitForSeconds{0.5f};
  }
  host::Log::Info("Number of tiles analyzed = " + std::to_string(tileData->titledata.size()));
  // The analysed tiles are rewritten as MIDI notes so they go through the same converter as
  // PrepareNoteDataPiano, latency setting included. All notes share one nodeID and volume; timing
  // and duration are what differ.
  std::vector<MidiNoteData> notes;
  notes.reserve(tileData->titledata.size());
  for (const TileData& tile : tileData->titledata) {
    MidiNoteData note;
    note.nodeID = 69;
    note.timeAppear = tile.startTime;
    note.tickAppear = static_cast<int>(tile.startTimeInTicks);
    note.duration = tile.duration;
    note.durationInTick = tile.durationInTicks;
    note.volume = 1.0f;
    notes.push_back(note);
  }
  std::vector<NoteData> tiles = MidiNoteGenerator::ConvertNotePianoToTessaroNoteData(
      notes, ContextOf(*currentItemSongPlay),
      MidiNoteGenerator::ReadAudioLatencySetting(ConfigManager::Instance().GameConfigs()));
  if (tiles.empty()) {
    host::Log::Warning("The audio analysis found no tile in " + audioFile.filename().string());
    FailAudio("no tile was found in " + audioFile.filename().string());
    co_return;
  }
  TessaroGameplayData::Instance().SetPlacedNotesData(std::move(tiles));
  co_await host::NextFrame{};
  LoadGame();
}

// lastErrorKey is set before the event fires, so a listener can already read which failure it was.
// The detail is appended directly to the localized text with no separator.
void LevelLoader::Fail(const char* key, const std::string& detail) {
  lastErrorKey = key;
  OnError(TextOf(key) + detail);
}

// Common end of the note-file and analysis paths. The tiles must already be placed, since
// listeners are told here that the song is ready.
void LevelLoader::LoadGame() {
  OnSongParsed.Invoke(true);
}

void LevelLoader::OnError(const std::string& message) {
  OnDownloadSongError.Invoke(message);
}

// Progress is not monotonic over a whole load: it starts at 0 for the notes and returns to 0 when
// FetchSongAudio begins.
void LevelLoader::OnProgressChanged(float progress) {
  OnDownloadSongProgress.Invoke(progress);
}

// With isProcessing false the text goes out as an error event and the label is left alone;
// lastErrorKey is not updated on that route. A missing label is allowed.
void LevelLoader::ShowUIInfo(bool isProcessing, const std::string& textInfo) {
  if (!isProcessing) {
    OnError(textInfo);
    return;
  }
  if (lblMessage != nullptr) lblMessage->SetText(textInfo);
}
