// Names of the song enumerations, both ways.
#include "song/Types.hpp"

#include <array>
#include <utility>

namespace {

// Converts the song enumerations to names and back through one table of pairs per enumeration. Two
// templates do the linear search, and the public functions only choose the table, so both
// directions agree.
template <class E, std::size_t N>
const char* NameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
  for (const auto& [e, name] : table) {
    if (e == value) return name;
  }
  // Reached for a number cast to the enumeration without a row; "?" does not convert back.
  return "?";
}

template <class E, std::size_t N>
std::optional<E> ValueOf(const std::array<std::pair<E, const char*>, N>& table,
                         std::string_view name) {
  for (const auto& [e, n] : table) {
    // Compares contents, case included: "easy" does not match "Easy".
    if (name == n) return e;
  }
  return std::nullopt;
}

// The array size must equal the number of rows. A spare pair would hold a null name, which ValueOf
// cannot compare with a string_view.
constexpr std::array<std::pair<NoteDataType, const char*>, 6> kNoteDataTypes{{
    {NoteDataType::Single, "Single"},
    {NoteDataType::Multi, "Multi"},
    {NoteDataType::Slash, "Slash"},
    {NoteDataType::Shake, "Shake"},
    {NoteDataType::Dual_Single, "Dual_Single"},
    {NoteDataType::Dual_Multi, "Dual_Multi"},
}};

// NUM_TYPE has a row as well, so DifficultyFromName can return it; code that indexes by difficulty
// has to allow for 5.
constexpr std::array<std::pair<Difficulty, const char*>, 6> kDifficulties{{
    {Difficulty::SuperEasy, "SuperEasy"},
    {Difficulty::Easy, "Easy"},
    {Difficulty::Normal, "Normal"},
    {Difficulty::Advanced, "Advanced"},
    {Difficulty::SuperHard, "SuperHard"},
    {Difficulty::NUM_TYPE, "NUM_TYPE"},
}};

constexpr std::array<std::pair<TileType, const char*>, 11> kTileTypes{{
    {TileType::Empty, "Empty"},
    {TileType::Normal, "Normal"},
    {TileType::Tapped, "Tapped"},
    {TileType::Bonus, "Bonus"},
    {TileType::Heart, "Heart"},
    {TileType::Error, "Error"},
    {TileType::LongNoteHead, "LongNoteHead"},
    {TileType::LongNote, "LongNote"},
    {TileType::LongNoteTapped, "LongNoteTapped"},
    {TileType::Dual, "Dual"},
    {TileType::Big, "Big"},
}};

}  // namespace

const char* ToString(NoteDataType type) {
  return NameOf(kNoteDataTypes, type);
}
const char* ToString(Difficulty difficulty) {
  return NameOf(kDifficulties, difficulty);
}
const char* ToString(TileType type) {
  return NameOf(kTileTypes, type);
}

std::optional<NoteDataType> NoteDataTypeFromName(std::string_view name) {
  return ValueOf(kNoteDataTypes, name);
}
std::optional<Difficulty> DifficultyFromName(std::string_view name) {
  return ValueOf(kDifficulties, name);
}
std::optional<TileType> TileTypeFromName(std::string_view name) {
  return ValueOf(kTileTypes, name);
}
