// Song segments: lookup of a time, neutral fallbacks, and the level's segment markers.
#include <gtest/gtest.h>

#include "song/SongSegments.hpp"

namespace {

TEST(SongSegmentsTest, TimeFallsInTheLastSegmentThatStartedAtOrBeforeIt) {
  const SongSegments s({0.0f, 30.0f, 60.0f}, {1.0f, 1.2f, 1.4f});
  const std::pair<float, int> cases[] = {{29.9f, 1}, {30.0f, 2}, {59.99f, 2}, {75.0f, 3},
                                         {-0.1f, 1}, {0.0f, 1},  {1e9f, 3}};
  for (const auto& [t, track] : cases) {
    NoteData n;
    s.Place(n, t);
    EXPECT_EQ(n.indexTrack, track) << t;
    EXPECT_FLOAT_EQ(n.speedBegin, s.Speed()[track - 1]) << t;
  }
  // A song whose first segment starts late still puts early tiles in segment 1.
  const SongSegments late({5.0f, 10.0f}, {2.0f, 3.0f});
  EXPECT_EQ(late.IndexOf(1.0f), 0);
}

TEST(SongSegmentsTest, MissingListsBecomeNeutralSegments) {
  const SongSegments none({}, {});
  EXPECT_EQ(none.Count(), 1);
  EXPECT_EQ(none.Clip(), std::vector<float>{0.0f});
  EXPECT_EQ(none.Speed(), std::vector<float>{1.0f});
  const SongSegments shortSpeeds({0.0f, 10.0f, 20.0f}, {1.5f});
  EXPECT_EQ(shortSpeeds.Speed(), (std::vector<float>{1.5f, 1.0f, 1.0f}));
  NoteData n;
  shortSpeeds.Place(n, 25.0f);
  EXPECT_EQ(n.indexTrack, 3);
  EXPECT_FLOAT_EQ(n.speedBegin, 1.0f);
}

std::vector<int> MarkersFor(const std::vector<int>& tracks, int segments) {
  std::vector<NoteData> notes(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) notes[i].indexTrack = tracks[i];
  SongSegments::SetSegmentMarkers(notes, segments);
  std::vector<int> m;
  for (const NoteData& n : notes) m.push_back(n.noteEvent);
  return m;
}

TEST(SongSegmentsTest, MarkersOfFirstLastAndSegmentChanges) {
  struct Case {
    std::vector<int> tracks;
    int segments;
    std::vector<int> markers;
  };
  const Case cases[] = {
      {{}, 3, {}},
      {{1}, 3, {6}},  // the last-tile marker wins on a single tile
      {{1, 2}, 3, {1, 6}},
      {{1, 2, 3}, 3, {1, -1, 6}},  // changes at the first and last pair are not marked
      {{1, 1, 2, 2}, 3, {1, 2, 3, 6}},
      {{1, 1, 1, 1, 1, 1}, 3, {1, -1, -1, -1, -1, 6}},
      {{1, 1, 2, 3, 3, 3}, 3, {1, 2, 4, 5, -1, 6}},  // tile 2 is overwritten by the later pair
      {{1, 2, 2, 2, 3, 3}, 2, {1, -1, -1, 4, 5, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkersFor(c.tracks, c.segments), c.markers) << ::testing::PrintToString(c.tracks);
  }
}

}  // namespace
