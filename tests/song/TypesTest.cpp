// Song records: defaults of a new tile, the column couples and the enumeration names.
#include <gtest/gtest.h>

#include "song/Types.hpp"

namespace {

// Pins what callers rely on when they leave fields unset, the pairing of the four columns, and the
// enumeration names in both directions.
TEST(TypesTest, NewTileHasItsDefaults) {
  const NoteData n;
  EXPECT_EQ(n.noteEvent, -1);
  EXPECT_FLOAT_EQ(n.timeKeepSong, 0.2f);
  EXPECT_FLOAT_EQ(n.speedBegin, 1.0f);
  EXPECT_EQ(n.indexTrack, 0);
  EXPECT_EQ(n.type, NoteDataType::Single);
  EXPECT_FALSE(n.isLastNote);
  const TileData t;
  EXPECT_EQ(t.subType, TileType::Normal);
  EXPECT_FALSE(t.notes.has_value());
}

// Columns 0 to 3 pair with the one two places away, (column + 2) % 4; the out-of-range values -1,
// 4 and 7 fall back to 1.
TEST(TypesTest, ColumnCouples) {
  const std::pair<int, int> cases[] = {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {-1, 1}, {4, 1}, {7, 1}};
  for (const auto& [column, couple] : cases) EXPECT_EQ(GetIndexOfCouple(column), couple) << column;
}

TEST(TypesTest, EnumerationNamesGoBothWays) {
  for (int i = 0; i <= 5; ++i) {
    const auto type = static_cast<NoteDataType>(i);
    EXPECT_EQ(NoteDataTypeFromName(ToString(type)), type);
    const auto difficulty = static_cast<Difficulty>(i);
    EXPECT_EQ(DifficultyFromName(ToString(difficulty)), difficulty);
  }
  for (int i = 0; i <= 10; ++i) {
    const auto type = static_cast<TileType>(i);
    EXPECT_EQ(TileTypeFromName(ToString(type)), type);
  }
  // The round trips would pass with any distinct names, so literal texts are pinned too.
  EXPECT_STREQ(ToString(NoteDataType::Dual_Multi), "Dual_Multi");
  EXPECT_STREQ(ToString(Difficulty::SuperHard), "SuperHard");
  // Lookup is exact: lower case gives no value.
  EXPECT_FALSE(DifficultyFromName("advanced"));
  EXPECT_FALSE(NoteDataTypeFromName(""));
}

}  // namespace
