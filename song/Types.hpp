// Song, note and tile records shared by the MIDI reader, the tile generators and the gameplay.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ConfigSongDataItem;

// One source note: a MIDI note, or an onset found in the song audio.
struct MidiNoteData {
  float timeAppear = 0.0f;  // seconds from the start of the source
  int nodeID = 0;           // MIDI note number; 69 for notes made from analysed audio
  float duration = 0.0f;    // seconds; 0 when the note has no length
  int durationInTick = 0;
  int tickAppear = 0;   // low 32 bits of the absolute start tick
  float volume = 0.0f;  // velocity / 127
};

// What the MIDI parser makes of one file.
struct MidiData {
  std::string songName;
  float beatsPerMinute = 0.0f;
  float deltaTickPerQuarterNote = 0.0f;
  int denominator = 0;  // time-signature denominator as a power-of-two exponent
  float delay = 0.0f;
  // Track index -> that track's notes in the order they ended.
  std::map<int, std::vector<MidiNoteData>> notesData;
};

enum class NoteDataType : int {
  Single = 0,
  Multi = 1,
  Slash = 2,
  Shake = 3,
  Dual_Single = 4,
  Dual_Multi = 5,
};

enum class Difficulty : int {
  SuperEasy = 0,
  Easy = 1,
  Normal = 2,
  Advanced = 3,
  SuperHard = 4,
  NUM_TYPE = 5,
};

enum class TileType : int {
  Empty = 0,
  Normal = 1,
  Tapped = 2,
  Bonus = 3,
  Heart = 4,
  Error = 5,
  LongNoteHead = 6,
  LongNote = 7,
  LongNoteTapped = 8,
  Dual = 9,
  Big = 10,
};

// One tile of a level.
struct NoteData {
  int noteEvent = -1;         // segment marker: odd = first tile of a segment, even = last
  float timeKeepSong = 0.2f;  // song seconds a press keeps the sound going
  int indexTrack = 0;         // 1-based song segment holding timeAppear
  float speedBegin = 1.0f;    // playback factor of that segment
  float timeAppear = 0.0f;    // seconds on the song timeline
  int nodeID = 0;
  float duration = 0.0f;  // seconds held; 0 for a short tile
  int stringIndex = 0;    // board column 0..3
  int noteOrder = 0;      // index in the level list
  NoteDataType type = NoteDataType::Single;
  bool isLastNote = false;
};

// One tile found by the audio onset analysis.
struct TileData {
  std::optional<std::vector<MidiNoteData>> notes;  // left empty (null) by the analysis
  TileType type = TileType::Empty;
  TileType subType = TileType::Normal;
  float soundDelay = 0.0f;
  float startTime = 0.0f;
  float startTimeInTicks = 0.0f;
  int durationInTicks = 0;
  float duration = 0.0f;
  int score = 0;
};

// A song as a list of analysed tiles.
struct SongTileData {
  std::shared_ptr<ConfigSongDataItem> songDataModel;
  std::vector<TileData> titledata;
  float BPM = 0.0f;
  int tickPerQuarterNote = 0;
  int denominator = 0;
};

// The partner column of a paired tile: 0<->2, 1<->3; anything else pairs with 1.
constexpr int GetIndexOfCouple(int index) {
  switch (index) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
      return 0;
    default:
      return 1;
  }
}

// Enumeration names, as written in JSON and shown by tools.
const char* ToString(NoteDataType type);
const char* ToString(Difficulty difficulty);
const char* ToString(TileType type);
// Accepts the exact names above; nullopt for anything else.
std::optional<NoteDataType> NoteDataTypeFromName(std::string_view name);
std::optional<Difficulty> DifficultyFromName(std::string_view name);
std::optional<TileType> TileTypeFromName(std::string_view name);
