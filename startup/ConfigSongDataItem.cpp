// Song record: list-text parsing, segment lists with their safe fallbacks, speeds and paths.
#include "startup/ConfigSongDataItem.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "startup/ContentAddress.hpp"

namespace {

// Keeps a cached file name inside the data folder whatever the catalogue says.
std::string SafeFileStem(const std::string& stem) {
  std::string safe = stem;
  for (char& c : safe) {
    // The cast matters where char is signed: bytes of 0x80 and above would be negative, fall below
    // 0x20 and turn every accented letter into underscores. Replacement is one for one, so "../a"
    // becomes ".._a".
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return safe;
}

}  // namespace

// The whole text must be one finite number; on failure `value` keeps what it held.
bool ConfigSongDataItem::TryParseFloat(std::string_view text, float& value) {
  if (text.empty()) return false;
  // from_chars takes no leading plus, so it is removed here. A second sign is refused, as "+-5"
  // would otherwise read as -5.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  }
  float parsed = 0.0f;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
  // from_chars stops at the first character it can't use and also reads "inf" and "nan", so the
  // end position and finiteness are checked too: "1.5x" is refused.
  if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ConfigSongDataItem::TryParseInt(std::string_view text, std::int32_t& value) {
  if (text.empty()) return false;
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  }
  std::int32_t parsed = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed, 10);
  // A number beyond 32 bits, such as 2147483648, sets ec and is refused rather than wrapped.
  if (ec != std::errc() || ptr != end) return false;
  value = parsed;
  return true;
}

std::vector<float> ConfigSongDataItem::GetListFloatFromString(std::string_view text) {
  std::vector<float> result;
  std::size_t start = 0;
  // The bound includes text.size(), so the piece after a trailing separator is visited as an empty
  // one; the next start then lies past the end and stops the loop.
  while (start <= text.size()) {
    std::size_t stop = text.find_first_of(",;", start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view piece = text.substr(start, stop - start);
    // Empty pieces and pieces with a space are dropped without a log, and later values move up:
    // "0,,12.5;30" gives 0, 12.5, 30.
    if (!piece.empty() && piece.find(' ') == std::string_view::npos) {
      float value = 0.0f;
      if (TryParseFloat(piece, value)) {
        result.push_back(value);
      } else {
        host::Log::Error("Error:" + std::string(piece) + "," + std::string(text) + "," +
                         "not a finite number");
      }
    }
    start = stop + 1;
  }
  return result;
}

// Parses both lists on first use and keeps them, so the warnings below appear once per fill of the
// record. FillFromTextCells clears the kept lists.
void ConfigSongDataItem::ParseTrackLists() const {
  if (songTrackClip && songTrackSpeed) return;
  std::vector<float> clips = GetListFloatFromString(str_SongClip);
  std::vector<float> speeds = GetListFloatFromString(str_SongSpeed);
  // Every reader divides by the clip count and indexes the speeds with a clip index, so a
  // song with a broken list plays as if the missing parts were neutral.
  if (clips.empty()) {
    host::Log::Warning("Song " + std::to_string(id) +
                       " has no section start points; it plays as one section from 0 s");
    clips.push_back(0.0f);
  }
  // Three clips with the one speed 1.2 become speeds 1.2, 1, 1. Surplus speeds stay in the list.
  if (speeds.size() < clips.size()) {
    host::Log::Warning("Song " + std::to_string(id) + " has " + std::to_string(speeds.size()) +
                       " section speeds for " + std::to_string(clips.size()) +
                       " sections; the missing ones play at speed 1");
    speeds.resize(clips.size(), 1.0f);
  }
  songTrackClip = std::move(clips);
  songTrackSpeed = std::move(speeds);
}

// The reference points into the kept list and ends when the record is filled again.
const std::vector<float>& ConfigSongDataItem::SongTrackClip() const {
  ParseTrackLists();
  return *songTrackClip;
}

const std::vector<float>& ConfigSongDataItem::SongTrackSpeed() const {
  ParseTrackLists();
  return *songTrackSpeed;
}

// With 4 clips, a begin speed of 1.0 and an increase of 0.1, tracks 0 to 3 run at 1.0 and track 9
// is in pass 2, at 1.2. The division is defined because ParseTrackLists leaves at least one clip.
float ConfigSongDataItem::GetSpeedinGameTrack(int track) const {
  const int points = static_cast<int>(SongTrackClip().size());
  const int passes = track / points;  // whole passes only: the speed steps once per pass
  return gameSpeedBegin + gameSpeedIncrease * static_cast<float>(passes);
}

// The name comes from storeID alone, so songs with the same storeID share one cached file.
std::filesystem::path ConfigSongDataItem::GetLocalAudioFilePath() const {
  return host::Platform::DataFolder() / (SafeFileStem(storeID) + ".mp3");
}

std::filesystem::path ConfigSongDataItem::GetLocalNoteDataPath() const {
  return host::Platform::DataFolder() / (SafeFileStem(storeID) + ".mid");
}

Result<std::filesystem::path> ConfigSongDataItem::GetPackNoteDataPath(
    const std::filesystem::path& packFolder) const {
  return ContentAddress::Resolve(packFolder, urlNoteData);
}

Result<std::filesystem::path> ConfigSongDataItem::GetPackAudioFilePath(
    const std::filesystem::path& packFolder) const {
  return ContentAddress::Resolve(packFolder, urlAudioFile);
}

// Writes straight into the fields as it reads, so after a false return the record may be partly
// filled and must not be used.
bool ConfigSongDataItem::FillFromTextCells(std::span<const std::string_view> cells,
                                           std::string* error) {
  auto fail = [&](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  const int count = static_cast<int>(cells.size());
  // The readers below index the cells without a bounds check, so this test has to come first.
  if (count < kTextColumnCount || count > kTextColumnCount + kOptionalTextColumnCount) {
    return fail("a song row needs " + std::to_string(kTextColumnCount) + " cells (" +
                std::to_string(kTextColumnCount + kOptionalTextColumnCount) +
                " with the banded flag), found " + std::to_string(cells.size()));
  }
  // Shared by the three readers, which move it on only after a success; on a failure it still
  // points at the bad cell, and the message adds 1 to count from one.
  int column = 0;
  auto text = [&](std::string& field) {
    field = std::string(cells[column++]);
    return true;
  };
  auto integer = [&](std::int32_t& field) {
    if (TryParseInt(cells[column], field)) {
      ++column;
      return true;
    }
    fail("column " + std::to_string(column + 1) + " is not a whole number: \"" +
         std::string(cells[column]) + "\"");
    return false;
  };
  auto real = [&](float& field) {
    if (TryParseFloat(cells[column], field)) {
      ++column;
      return true;
    }
    fail("column " + std::to_string(column + 1) + " is not a number: \"" +
         std::string(cells[column]) + "\"");
    return false;
  };
  // The order of this chain is the column order of the text, and && stops at the first bad cell. A
  // new column must be inserted at its place in the row.
  const bool ok = integer(id) && text(songName) && text(storeID) && text(author) &&
                  integer(levelUnlock) && integer(priceRuby) && integer(songLoop) &&
                  real(versionNoteData) && real(versionAudioFile) && text(urlNoteData) &&
                  text(urlAudioFile) && real(gameSpeedBegin) && real(gameSpeedIncrease) &&
                  text(str_SongClip) && text(str_SongSpeed) && real(beginDistanceBySecond) &&
                  real(addExtraDistance) && text(typeSong) && integer(Category);
  // Cleared before the failure return, so lists parsed from earlier text never outlive a refill.
  songTrackClip.reset();
  songTrackSpeed.reset();
  // A row without the optional cell must not inherit the flag of a previous fill.
  banded = false;
  if (!ok) return false;
  if (count > kTextColumnCount) {
    const std::string_view flag = cells[kTextColumnCount];
    if (flag != "0" && flag != "1") {
      return fail("column " + std::to_string(kTextColumnCount + 1) + " (banded) is not 0 or 1: \"" +
                  std::string(flag) + "\"");
    }
    banded = flag == "1";
  }
  // A board that never moves (speed or distance 0) is a run that never ends, and one beyond
  // any screen is no run either: such a value gets the built-in one, with a warning.
  const ConfigSongDataItem defaults;
  // `value` points at the record's own field, so the loop corrects it in place.
  struct Bound {
    const char* name;
    float* value;
    bool zeroAllowed;
    float most;
    float fallback;
  };
  for (const Bound& b :
       {Bound{"gameSpeedBegin", &gameSpeedBegin, false, kMaxGameSpeed, defaults.gameSpeedBegin},
        Bound{"gameSpeedIncrease", &gameSpeedIncrease, true, kMaxGameSpeed,
              defaults.gameSpeedIncrease},
        Bound{"beginDistanceBySecond", &beginDistanceBySecond, false, kMaxDistanceBySecond,
              kDefaultDistanceBySecond},
        Bound{"addExtraDistance", &addExtraDistance, true, kMaxDistanceBySecond, 0.0f}}) {
    const float v = *b.value;
    // Zero is allowed for the two increments, where it means no change, but not for the starting
    // speed and distance: gameSpeedIncrease 0 stays, gameSpeedBegin 0 is replaced.
    const bool low = b.zeroAllowed ? v < 0.0f : v <= 0.0f;
    if (std::isfinite(v) && !low && v <= b.most) continue;
    // An out-of-range value costs a warning, not the row: the song stays in the catalogue with the
    // fallback.
    host::Log::Warning("Song " + std::to_string(id) + " (" + storeID + "): " + b.name + " " +
                       std::to_string(v) + " is out of range; using " + std::to_string(b.fallback));
    *b.value = b.fallback;
  }
  return true;
}
