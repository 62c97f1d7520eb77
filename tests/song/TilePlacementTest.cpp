// The placement rule on small levels: when a level stays as it is, how far its distance rises,
// and which rows go when even the readable maximum is not enough.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/SongSegments.hpp"
#include "song/TilePlacement.hpp"
#include "tests/support/HostTest.hpp"

namespace {

constexpr auto S = NoteDataType::Single;
constexpr auto M = NoteDataType::Multi;
constexpr auto D = NoteDataType::Dual_Single;

struct Row {
  float time;
  NoteDataType type = S;
  float duration = 0.0f;
};

std::vector<NoteData> Level(const std::vector<Row>& rows) {
  std::vector<NoteData> level;
  for (const Row& r : rows) {
    NoteData n;
    n.timeAppear = r.time;
    n.type = r.type;
    n.duration = r.duration;
    n.indexTrack = 1;
    n.noteOrder = static_cast<int>(level.size());
    level.push_back(n);
  }
  level.back().isLastNote = true;
  SongSegments::SetSegmentMarkers(level, 1);
  return level;
}

std::vector<float> Times(const std::vector<NoteData>& level) {
  std::vector<float> t;
  for (const NoteData& n : level) t.push_back(n.timeAppear);
  return t;
}

class TilePlacementTest : public testing_support::HostTest {};

TEST_F(TilePlacementTest, RaisesTheDistanceToWhatTheClosestRowsNeedOrThinsThem) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    float offered;
    float distance;
    std::vector<float> kept;
  };
  const Case cases[] = {
      {"rows a tile apart stay",
       {{0.0f}, {0.5f}, {1.0f}, {1.5f}},
       1000.0f,
       1000.0f,
       {0.0f, 0.5f, 1.0f, 1.5f}},
      // Neighbours never share a column, so only every second row has to clear a tile.
      {"neighbours may overlap",
       {{0.0f}, {0.25f}, {0.5f}, {0.75f}},
       1000.0f,
       1000.0f,
       {0.0f, 0.25f, 0.5f, 0.75f}},
      {"every second row too close",
       {{0.0f}, {0.2f}, {0.4f}, {0.6f}},
       1000.0f,
       1200.0f,
       {0.0f, 0.2f, 0.4f, 0.6f}},
      // A paired row's partner may take its neighbour's column.
      {"a pair beside a row", {{0.0f}, {0.3f, D}, {1.0f}}, 1000.0f, 1600.0f, {0.0f, 0.3f, 1.0f}},
      {"a row after a pair", {{0.0f, D}, {0.4f}, {1.0f}}, 1000.0f, 1200.0f, {0.0f, 0.4f, 1.0f}},
      {"no distance offered", {{0.0f}, {1.0f}, {2.0f}}, 0.0f, 240.0f, {0.0f, 1.0f, 2.0f}},
      // A long tile holds its column until it ends: no distance helps a row inside it.
      {"a row inside a long tile",
       {{0.0f, M, 1.0f}, {0.5f}, {1.5f}},
       1000.0f,
       1000.0f,
       {0.0f, 1.5f}},
      {"a row right at a long tile's end",
       {{0.0f, M, 1.0f}, {1.0f}, {2.0f}},
       1000.0f,
       1000.0f,
       {0.0f, 1.0f, 2.0f}},
      {"rows at one moment", {{0.0f}, {0.002f}, {1.0f}}, 1000.0f, 1000.0f, {0.0f, 1.0f}},
      // 0.1 s between every second row needs 4800: at the maximum, the closest ones go.
      {"denser than readable",
       {{0.0f}, {0.05f}, {0.1f}, {0.15f}, {0.2f}, {1.0f}},
       1000.0f,
       3600.0f,
       {0.0f, 0.05f, 0.15f, 0.2f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<NoteData> level = Level(c.rows);
    const TilePlacement::Outcome placed = TilePlacement::Place(level, c.offered, 1);
    EXPECT_EQ(placed.distancePerSecond, c.distance);
    EXPECT_EQ(placed.raised, c.distance > c.offered);
    EXPECT_EQ(Times(level), c.kept);
    EXPECT_EQ(placed.thinned, static_cast<int>(c.rows.size() - c.kept.size()));
    EXPECT_TRUE(TilePlacement::Holds(level, placed.distancePerSecond));
  }
}

TEST_F(TilePlacementTest, AThinnedLevelIsRenumberedAndMarkedAgain) {
  std::vector<NoteData> level = Level({{0.0f}, {0.05f}, {0.1f}, {0.15f}, {0.2f}, {1.0f}});
  for (NoteData& n : level) n.indexTrack = n.timeAppear < 0.5f ? 1 : 2;
  SongSegments::SetSegmentMarkers(level, 2);
  TilePlacement::Place(level, 1000.0f, 2);
  ASSERT_EQ(level.size(), 5u);
  for (std::size_t i = 0; i < level.size(); ++i) EXPECT_EQ(level[i].noteOrder, static_cast<int>(i));
  EXPECT_TRUE(level.back().isLastNote);
  EXPECT_FALSE(level[3].isLastNote);
  std::vector<int> markers;
  for (const NoteData& n : level) markers.push_back(n.noteEvent);
  // The old markers are gone; the segment change sits in the last pair, which is never marked.
  EXPECT_EQ(markers, (std::vector<int>{1, -1, -1, -1, 4}));
}

}  // namespace
