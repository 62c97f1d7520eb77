// The onset-table scoring: one detection per known onset within the tolerance, nearest first;
// note-file times mapped to song time through the catalogue's segments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "startup/ConfigSongData.hpp"
#include "tools/onset-table/OnsetScore.hpp"

TEST(OnsetScore, MatchesWithinTheToleranceOnceEach) {
  struct Case {
    const char* name;
    std::vector<double> reference;
    std::vector<double> detected;
    int matched, extra, missed;
  };
  // In the row with the nearer detection, 0.96 and 0.999 both lie within 0.05 of the note at 1.
  // The closer 0.999 takes it and 0.96 counts as extra. A detection at 1.04 is near enough to both
  // 1 and 1.08 but may serve only one, so the other is missed.
  const Case cases[] = {
      {"all exact", {1, 2, 3}, {1, 2, 3}, 3, 0, 0},
      {"inside", {1, 2}, {1.04, 1.96}, 2, 0, 0},
      {"just outside", {1}, {1.0501}, 0, 1, 1},
      {"two detections for one note", {1}, {0.99, 1.01}, 1, 1, 0},
      {"the nearer of two detections wins", {1, 1.5}, {0.96, 0.999, 1.5}, 2, 1, 0},
      {"one detection between two notes", {1, 1.08}, {1.04}, 1, 0, 1},
      {"nothing detected", {1, 2}, {}, 0, 0, 2},
      {"nothing to find", {}, {1}, 0, 1, 0},
      {"unsorted input", {3, 1, 2}, {2, 3, 1}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OnsetScore s = ScoreOnsets(c.reference, c.detected, 0.05);
    EXPECT_EQ(s.matched, c.matched);
    EXPECT_EQ(s.extra, c.extra);
    EXPECT_EQ(s.missed, c.missed);
    // Every detection is either matched or extra, and every known onset either matched or missed,
    // so the counts must add up to the sizes of the two lists.
    EXPECT_EQ(s.matched + s.extra, static_cast<int>(c.detected.size()));
    EXPECT_EQ(s.matched + s.missed, static_cast<int>(c.reference.size()));
  }
}

TEST(OnsetScore, FMeasurePrecisionRecallAndOffset) {
  // 1.01 and 2.01 match, 3.5 is too far from both 3 and 4: 2 matched, 1 extra, 2 missed. That
  // gives precision 2/3, recall 2/4 and F = 2 * 2 / (3 + 4).
  OnsetScore s = ScoreOnsets({1, 2, 3, 4}, {1.01, 2.01, 3.5}, 0.05);
  EXPECT_EQ(s.matched, 2);
  EXPECT_DOUBLE_EQ(s.Precision(), 2.0 / 3);
  EXPECT_DOUBLE_EQ(s.Recall(), 0.5);
  EXPECT_DOUBLE_EQ(s.FMeasure(), 4.0 / 7);
  EXPECT_NEAR(s.MeanOffset(), 0.01, 1e-12);
  s += ScoreOnsets({1}, {1}, 0.05);
  EXPECT_EQ(s.matched, 3);
  // An empty score must give 0 and not the NaN of a division of zero by zero.
  EXPECT_DOUBLE_EQ(OnsetScore{}.FMeasure(), 0.0);
}

TEST(OnsetScore, MergeCloseKeepsTheFirstOfNearTimes) {
  // The times are sorted first. 1.01 falls within 0.03 of the kept 1.0 and is dropped, while 1.04
  // is 0.04 after it and stays.
  EXPECT_EQ(MergeClose({2.0, 1.0, 1.01, 1.04, 3.0}, 0.03),
            (std::vector<double>{1.0, 1.04, 2.0, 3.0}));
}

TEST(OnsetScore, NoteFileTimesMapToSongTimeThroughTheSegments) {
  const std::vector<float> clip = {0, 30, 60};
  const std::vector<float> speed = {1, 1.5f, 2};
  struct Case {
    double noteTime, songTime;
  };
  // Each stretch of note time is divided by its segment's speed. 45 gives 30 + 15 / 1.5 = 40, and
  // 70 gives 30 + 30 / 1.5 + 10 / 2 = 55. Times before the first segment pass through unchanged.
  for (const Case c : {Case{-1, -1}, Case{10, 10}, Case{30, 30}, Case{45, 40}, Case{70, 55}}) {
    EXPECT_NEAR(SongTime(c.noteTime, clip, speed), c.songTime, 1e-5) << c.noteTime;
  }
  EXPECT_DOUBLE_EQ(SongTime(12.5, {}, {}), 12.5);
  EXPECT_NEAR(SongTime(45, clip, {1}), 45.0, 1e-5);  // missing speeds are 1
}

TEST(OnsetScore, TheCatalogueSegmentsGiveThePacksOwnSegmentMap) {
  namespace fs = std::filesystem;
  const fs::path pack = fs::path(TILES_SOURCE_DIR) / "content" / "pack";
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ConfigSongData catalogue;
  ASSERT_TRUE(catalogue.AppendConfigFromData(read(pack / "songs.tsv")));
  const nlohmann::json manifest = nlohmann::json::parse(read(pack / "manifest.json"));
  int checked = 0;
  for (const auto& song : manifest["songs"]) {
    const ConfigSongDataItem* record = nullptr;
    for (const auto& r : catalogue.Records()) {
      if (r->storeID == song["storeID"]) record = r.get();
    }
    // Songs in the manifest without a catalogue record are skipped, so the count at the end is
    // needed: without it the test could pass having compared nothing.
    if (record == nullptr) continue;
    for (const auto& segment : song["segments"]) {
      EXPECT_NEAR(SongTime(segment["gameStart"].get<double>(), record->SongTrackClip(),
                           record->SongTrackSpeed()),
                  segment["audioStart"].get<double>(), 2e-3)
          << song["storeID"];
      ++checked;
    }
  }
  EXPECT_GE(checked, 12);
}
