// Makes sure a song's note file and audio are on the device, builds its level and loads its
// audio, reporting progress, a status label and errors to the game scene.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"
#include "loader/ISongAnalyzer.hpp"
#include "loader/Types.hpp"

namespace host {
class Label;
}
class ConfigSongDataItem;

class LevelLoader : public host::Component {
 public:
  // Status keys of the localisation table.
  static constexpr const char* kKeyNoNetwork = "140";
  static constexpr const char* kKeyPreparingNotes = "141";
  static constexpr const char* kKeyNoteDownloadFailed = "142";
  static constexpr const char* kKeyLevelFailed = "143";
  static constexpr const char* kKeyPreparingAudio = "144";
  static constexpr const char* kKeyAudioFailed = "145";
  static constexpr const char* kDownloadFailedLog = "Fail To downloaded from server";

  host::Label* lblMessage = nullptr;
  host::Event<std::string> OnDownloadSongError;
  host::Event<float> OnDownloadSongProgress;
  host::Event<bool> OnSongParsed;
  std::shared_ptr<ConfigSongDataItem> currentItemSongPlay;

  // Stall time-outs (seconds without progress) and retries of the two downloads.
  float noteDataTimeout = 5.0f;
  int noteDataRetries = 2;
  float audioTimeout = 10.0f;
  int audioRetries = 3;
  // The analysis for songs without note data; without one such songs report "145".
  ISongAnalyzer* songAnalyzer = nullptr;
  // A song file already on this machine (the player's own music): used where it is, never
  // fetched or copied into the data folder. Empty for catalogue songs.
  std::filesystem::path localAudioFile;
  // A note file already on this machine (the player's own MIDI file): its level is made from
  // it where it is. Empty for catalogue songs.
  std::filesystem::path localNoteFile;
  // The status key of the last error raised ("140" to "145"), for callers that act on the step
  // that failed; empty before any error.
  std::string lastErrorKey;

  LevelLoader();
  ~LevelLoader() override;

  // Entry point: copies the current song's difficulty into the gameplay data and prepares the
  // level of the current song (the argument is not used).
  void DownLoadAndCacheSongData(const ConfigSongDataItem* songData = nullptr);

  void PrepareLevelData();
  void PrepareNoteData(std::span<const std::uint8_t> data, bool isLocal);
  // "145" for a catalogue song's audio; for the player's own file, "143" with the reason.
  void FailAudio(const std::string& reason);
  // The song player refused the audio for `reason`: its stored copy goes and the load fails with
  // "145" followed by the reason (the player's own file: "143" with it).
  void RefuseSongAudio(const std::filesystem::path& audioFile, const std::string& reason);
  void PrepareSoundTrack();
  void DownloadAndAnalyzeSong();
  host::Routine C_AnalyzeSong(std::filesystem::path audioFile);
  // Level through the MIDI parser and the converter, all tracks read, track 0 used.
  void PrepareNoteDataPiano(std::span<const std::uint8_t> midiData, bool isLocal);

  void LoadGame();
  void OnError(const std::string& message);
  void OnProgressChanged(float progress);
  void ShowUIInfo(bool isProcessing, const std::string& textInfo);
  void Initialize() {}

 private:
  // Fetches the song audio (or finds the stored copy), then `ready` with its local path.
  void FetchSongAudio(std::function<void(const std::filesystem::path&)> ready);
  bool SaveSongFile(std::string_view bytes, const std::filesystem::path& path);
  static std::string TextOf(const char* key);
  // OnError with the text of `key` (followed by `detail`), remembering the key.
  void Fail(const char* key, const std::string& detail = {});
  // Whether downloaded bytes start like a song file (MP3 frame or tag, WAVE, Ogg, FLAC), so an
  // error page served with status 200 is not stored as the song for ever.
  static bool LooksLikeAudio(std::string_view bytes);

  // Callbacks of downloads check it, so a loader destroyed meanwhile is never reached.
  std::shared_ptr<bool> alive_;
};
