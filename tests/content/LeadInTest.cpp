// The content tool's lead-in rule on hand-made song sources: the audio begins at most a second
// before the first melody note, at a note of its own, and everything after keeps its place.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/build-content/Arrangement.hpp"
#include "tools/build-content/SongSource.hpp"

namespace {

// At 60 quarters a minute a beat is a second. Two segments: the melody of the first starts on
// the last beat of bar 2 (7 s) unless a case writes its own opening bars.
std::string Source(const std::string& opening) {
  return "title: Test\n"
         "tempo: 60\n"
         "time: 4/4\n"
         "speeds: 1 1.5\n"
         "section intro\n" +
         opening +
         "section tune\n"
         "rh: d5q e5 f5 g5 | a5q g5 f5 e5 |\n"
         "lh: c3h g2h | c3h g2h |\n"
         "play: intro tune | tune\n";
}

const std::string kQuarterBass =
    "rh: rw | rh rq c5q |\n"
    "lh: c3q e3 g3 e3 | c3q e3 g3 e3 |\n";
const std::string kHeldChord =
    "rh: rw | rh rq c5q |\n"
    "lh: c3w | [c3 e3 g3]w |\n";
const std::string kEarlyMelody =
    "rh: rh c5h | d5w |\n"
    "lh: c3w | g2w |\n";

TEST(ContentLeadIn, TheAudioBeginsWithinTheLeadInAtANoteOfItsOwn) {
  struct Case {
    const char* name;
    const std::string* opening;
    std::optional<double> maxLeadIn;
    double cut;         // seconds left out
    double firstNote;   // first melody note afterwards
    double firstSound;  // the earliest note kept
  };
  const Case cases[] = {
      // The bass note on beat 3 of bar 2 (6 s) is the earliest inside the second before 7 s.
      {"quarter bass", &kQuarterBass, 1.0, 6.0, 1.0, 0.0},
      // A held chord struck at 4 s lies outside the window: the audio begins with the melody.
      {"held chord", &kHeldChord, 1.0, 7.0, 0.0, 0.0},
      // A shorter lead-in asked for by the song.
      {"half a second", &kQuarterBass, 0.5, 7.0, 0.0, 0.0},
      // The melody comes at 2 s: inside the allowance, nothing changes.
      {"early melody", &kEarlyMelody, 2.0, 0.0, 2.0, 0.0},
      // Effect clips keep every note.
      {"no lead-in rule", &kQuarterBass, std::nullopt, 0.0, 7.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto song = ParseSongSource(Source(*c.opening), "test.song", &error);
    ASSERT_TRUE(song) << error;
    auto whole = Arrange(*song, &error);
    ASSERT_TRUE(whole) << error;
    auto arr = Arrange(*song, &error, c.maxLeadIn);
    ASSERT_TRUE(arr) << error;
    EXPECT_NEAR(arr->cut, c.cut, 1e-9);
    EXPECT_NEAR(FirstMelodySecond(*arr), c.firstNote, 1e-9);
    ASSERT_FALSE(arr->notes.empty());
    EXPECT_NEAR(arr->notes.front().start, c.firstSound, 1e-9);
    // Shorter by the cut; every later note, segment and map entry moved by it alone.
    EXPECT_NEAR(arr->length, whole->length - c.cut, 1e-9);
    EXPECT_NEAR(arr->musicEnd, whole->musicEnd - c.cut, 1e-9);
    EXPECT_NEAR(arr->notes.back().end, whole->notes.back().end - c.cut, 1e-9);
    ASSERT_EQ(arr->map.audioStart.size(), 2u);
    EXPECT_EQ(arr->map.audioStart[0], 0.0);
    EXPECT_NEAR(arr->map.audioStart[1], whole->map.audioStart[1] - c.cut, 1e-3);
    EXPECT_NEAR(arr->segmentItemStart[1], whole->segmentItemStart[1] - c.cut, 1e-9);
    // Nothing kept starts before the audio does, and only notes before the cut are gone.
    size_t dropped = 0;
    for (const TimedNote& n : whole->notes) dropped += n.start < c.cut - 1e-9 ? 1 : 0;
    EXPECT_EQ(arr->notes.size(), whole->notes.size() - dropped);
    for (const TimedNote& n : arr->notes) EXPECT_GE(n.start, 0.0);
  }
}

}  // namespace
