// One song of the catalogue: identity, price, file addresses, speeds and song segments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/Types.hpp"
#include "util/Result.hpp"

// Filled by the catalogue's text reader in column order (FillFromTextCells); the rest of the
// game only reads it. The clip and speed lists are parsed on first use and kept, so a record
// must not be read from two threads.
class ConfigSongDataItem {
 public:
  // Cells a catalogue row must hold, and the optional cells after them (the banded flag).
  static constexpr int kTextColumnCount = 19;
  static constexpr int kOptionalTextColumnCount = 1;
  // Bounds of a row's numbers: a speed factor, board units per second.
  static constexpr float kMaxGameSpeed = 100.0f;
  static constexpr float kMaxDistanceBySecond = 100000.0f;
  // Board units per second of a row whose distance is unusable (the board's own default).
  static constexpr float kDefaultDistanceBySecond = 480.0f;

  std::int32_t id = 0;
  std::string songName;
  std::string storeID;
  std::string author;
  std::int32_t levelUnlock = 0;
  std::int32_t priceRuby = 0;
  std::int32_t songLoop = 0;
  float versionNoteData = 0.0f;
  float versionAudioFile = 0.0f;
  std::string urlNoteData;
  std::string urlAudioFile;
  float gameSpeedBegin = 1.0f;
  float gameSpeedIncrease = 0.3f;
  std::string str_SongClip;
  std::string str_SongSpeed;
  float beginDistanceBySecond = 0.0f;
  float addExtraDistance = 0.0f;
  Difficulty difficult = Difficulty::Advanced;
  std::string typeSong;
  std::int32_t Category = 0;
  // The note file holds the five bands by pitch range (as the content tool writes them) even
  // where its notes would read as plain music: it is never arranged. Column 20, "0" or "1".
  bool banded = false;
  std::int32_t starsToUnlock = 0;

  // Segment start times (seconds, from str_SongClip). Never empty: a song without clip points
  // is one segment starting at 0.
  const std::vector<float>& SongTrackClip() const;
  // Segment speed factors (from str_SongSpeed). At least as long as SongTrackClip(): factors
  // the text does not give are 1, so every segment index has a speed.
  const std::vector<float>& SongTrackSpeed() const;

  // gameSpeedBegin + gameSpeedIncrease * (track / clip points), the division truncated.
  float GetSpeedinGameTrack(int track) const;
  float GetGameSpeedIncrease() const { return gameSpeedIncrease; }
  float GetDistanceBySecond() const { return beginDistanceBySecond; }

  // Cached files in the writable data folder: storeID + ".mp3" and storeID + ".mid". Path
  // separators in storeID are replaced, so the files always stay inside that folder.
  std::filesystem::path GetLocalAudioFilePath() const;
  std::filesystem::path GetLocalNoteDataPath() const;
  // The song's note and audio files in a content pack: its catalogue addresses resolved inside
  // `packFolder` only (ContentAddress), or why an address is refused.
  Result<std::filesystem::path> GetPackNoteDataPath(const std::filesystem::path& packFolder) const;
  Result<std::filesystem::path> GetPackAudioFilePath(const std::filesystem::path& packFolder) const;
  const std::string& GetAudioFileName() const { return storeID; }
  const std::string& GetNoteDataName() const { return storeID; }

  // Fills the 19 text columns (and the optional 20th) in order from one catalogue row. False
  // with a reason when the cell count or a numeric cell is wrong; the record is then unusable.
  bool FillFromTextCells(std::span<const std::string_view> cells, std::string* error);

  // List text: pieces split at "," and ";", empty pieces and pieces holding a space skipped,
  // each other piece a real number ("." decimal point); bad pieces are logged and skipped.
  static std::vector<float> GetListFloatFromString(std::string_view text);
  // A real number in the invariant form: optional sign, digits, optional "." fraction and
  // exponent; the whole text must be used and the value finite.
  static bool TryParseFloat(std::string_view text, float& value);
  // A decimal int32 with an optional sign; the whole text must be used.
  static bool TryParseInt(std::string_view text, std::int32_t& value);

 private:
  void ParseTrackLists() const;

  mutable std::optional<std::vector<float>> songTrackClip;
  mutable std::optional<std::vector<float>> songTrackSpeed;
};
