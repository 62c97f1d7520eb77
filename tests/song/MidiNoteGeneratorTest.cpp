// Tile generator and converter: band filter, thinning, pairing, long tiles, columns, markers.
#include <gtest/gtest.h>

#include <set>

#include "host/core/Settings.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiWriter.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "startup/GameConfigModel.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::HostTest;

// Division 1000 at 1,000,000 µs per quarter note: one tick is one millisecond.
struct MsFile {
  // One quarter note is 1000 ticks, and the constructor's tempo makes it last one second, so tick
  // values in these tests read as milliseconds.
  MidiWriter writer{1000};
  int track;
  MsFile() {
    // The tempo sits on a track of its own, added first, and the notes go on the second one. The
    // generator therefore has to apply a tempo from one track to the notes of another.
    const int conductor = writer.AddTrack();
    writer.Tempo(conductor, 0, 1000000);
    track = writer.AddTrack();
  }
  // The default length of 50 ms is under the 86-tick limit for long tiles, so a note written
  // without a length becomes a short tile.
  void Note(std::uint64_t ms, int note, std::uint64_t lengthMs = 50) {
    writer.Note(track, ms, note, lengthMs);
  }
  ::Bytes Data() const { return writer.Bytes(); }
};

// Sets just the song id, the delay and the segments. The minimum gap and the banded flag keep
// their defaults, and tests that need others change them on the result.
NoteGeneratorContext Context(int songId = 0, float delay = 0.0f,
                             SongSegments segments = SongSegments()) {
  NoteGeneratorContext c;
  c.songId = songId;
  c.audioDelayMidi = delay;
  c.segments = std::move(segments);
  return c;
}

// Collects what one GenerateNotes call reports through its return value and its three callbacks,
// so a test can also check which of them stayed silent. A progress of -1 means the progress
// callback never ran.
struct Outcome {
  std::optional<std::string> returned;
  std::vector<NoteData> tiles;
  std::vector<std::string> errors;
  int progressCalls = 0;
  int completeCalls = 0;
  float progress = -1.0f;
};

// The callbacks write into a local by reference and the counts are read as soon as the call
// returns, so this relies on GenerateNotes finishing its callbacks before it returns.
Outcome Generate(const Bytes& bytes, Difficulty difficulty,
                 NoteGeneratorContext context = Context()) {
  MidiNoteGenerator generator(std::move(context));
  Outcome o;
  o.returned = generator.GenerateNotes(
      bytes, difficulty,
      [&](float p, const std::vector<NoteData>& list) {
        ++o.progressCalls;
        o.progress = p;
        // Progress must already carry tiles. A run without any is expected to report an error and
        // make no progress call.
        EXPECT_FALSE(list.empty());
        EXPECT_EQ(o.completeCalls, 0);  // progress comes first
      },
      [&](std::vector<NoteData> list) {
        ++o.completeCalls;
        o.tiles = std::move(list);
      },
      [&](const std::string& e) { o.errors.push_back(e); });
  return o;
}

// For sources that should give a level: any reported failure fails the test here, and the tiles
// are handed on. The message dereferences the optional only when the check fails, which is when it
// holds a text.
std::vector<NoteData> Tiles(const Bytes& bytes, Difficulty difficulty,
                            NoteGeneratorContext context = Context()) {
  Outcome o = Generate(bytes, difficulty, std::move(context));
  EXPECT_FALSE(o.returned) << *o.returned;
  EXPECT_TRUE(o.errors.empty());
  return o.tiles;
}

// The ids in tile order. The generator puts the MIDI note number there, so a list such as 84, 86,
// 88 shows which notes survived; converted lists carry running numbers instead.
std::vector<int> NodeIds(const std::vector<NoteData>& tiles) {
  std::vector<int> ids;
  for (const NoteData& t : tiles) ids.push_back(t.nodeID);
  return ids;
}

// The segment marker of each tile in order, with -1 where a tile has none.
std::vector<int> Markers(const std::vector<NoteData>& tiles) {
  std::vector<int> m;
  for (const NoteData& t : tiles) m.push_back(t.noteEvent);
  return m;
}

class MidiNoteGeneratorTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Columns are drawn at random from a generator shared by all instances, so a fixed seed before
    // each test keeps the results repeatable.
    MidiNoteGenerator::SeedRandom(1234);
  }
};

TEST_F(MidiNoteGeneratorTest, NoteNumbersFallIntoBands) {
  // The pairs sit on and around the band edges: 60 to 64 is SuperEasy, 84 to 88 Normal, 96 to 102
  // Advanced and 120 to 124 SuperHard. The neighbours 59, 65, 83, 89, 103, 119 and 127 all fall
  // back to Easy.
  const std::pair<int, Difficulty> cases[] = {
      {0, Difficulty::Easy},        {59, Difficulty::Easy},       {60, Difficulty::SuperEasy},
      {64, Difficulty::SuperEasy},  {65, Difficulty::Easy},       {72, Difficulty::Easy},
      {76, Difficulty::Easy},       {83, Difficulty::Easy},       {84, Difficulty::Normal},
      {88, Difficulty::Normal},     {89, Difficulty::Easy},       {96, Difficulty::Advanced},
      {102, Difficulty::Advanced},  {103, Difficulty::Easy},      {119, Difficulty::Easy},
      {120, Difficulty::SuperHard}, {124, Difficulty::SuperHard}, {127, Difficulty::Easy},
  };
  for (const auto& [note, band] : cases) {
    EXPECT_EQ(MidiNoteGenerator::GetSuitableDifficulty(note), band) << note;
  }
}

TEST_F(MidiNoteGeneratorTest, OnlyNotesOfTheRequestedBandBecomeTiles) {
  MsFile f;
  const int notes[] = {84, 60, 86, 100, 127, 88, 72, 40, 110};
  // One second between notes keeps the thinning rules out of play, so a missing note can be blamed
  // on the band filter alone.
  for (int i = 0; i < 9; ++i) f.Note(1000u * i, notes[i]);
  // The band walk itself: notes outside every range count as Easy. (The file as a whole holds
  // notes outside the bands, so the generator's entry points arrange it first.)
  const auto read = MidiFile::Read(f.Data());
  ASSERT_TRUE(read);
  const MidiNoteGenerator generator(Context());
  // BuildLevel takes the parsed file and filters by pitch directly, without the arranging step
  // that GenerateNotes puts before it.
  auto band = [&](Difficulty d) { return NodeIds(generator.BuildLevel(*read.file, d)); };
  EXPECT_EQ(band(Difficulty::Normal), (std::vector<int>{84, 86, 88}));
  EXPECT_EQ(band(Difficulty::Easy), (std::vector<int>{127, 72, 40, 110}));
  EXPECT_EQ(band(Difficulty::Advanced), (std::vector<int>{100}));
  // Inside the bands only, the entry points read the file as it is.
  MsFile banded;
  // The same kind of list without 127, 40 and 110, which lie outside the bands. What remains for
  // Easy is 72.
  const int inside[] = {84, 60, 86, 100, 88, 72};
  for (int i = 0; i < 6; ++i) banded.Note(1000u * i, inside[i]);
  EXPECT_EQ(NodeIds(Tiles(banded.Data(), Difficulty::Normal)), (std::vector<int>{84, 86, 88}));
  EXPECT_EQ(NodeIds(Tiles(banded.Data(), Difficulty::Easy)), (std::vector<int>{72}));
  // A file the catalogue marks as banded reads by pitch whatever it holds.
  NoteGeneratorContext marked = Context();
  // The flag switches the arranging off, so GenerateNotes now gives the same lists as the direct
  // band walk above, even for the file with stray notes.
  marked.banded = true;
  EXPECT_EQ(NodeIds(Tiles(f.Data(), Difficulty::Easy, marked)),
            (std::vector<int>{127, 72, 40, 110}));
  EXPECT_EQ(NodeIds(Tiles(f.Data(), Difficulty::Normal, marked)), (std::vector<int>{84, 86, 88}));
  // The same bytes without the flag are arranged first and so must give another Easy list. This
  // shows that the flag makes the difference.
  EXPECT_NE(NodeIds(Tiles(f.Data(), Difficulty::Easy)), (std::vector<int>{127, 72, 40, 110}));
}

TEST_F(MidiNoteGeneratorTest, NotesLongerThan86TicksMakeLongTiles) {
  MsFile f;
  // The limit itself still counts as short: 86 ticks give a Single tile, and its length is dropped
  // to 0 instead of being kept as 0.086 s. One tick more gives a Multi tile of 87 ms, or 0.087 s.
  f.Note(0, 84, 86);
  f.Note(1000, 84, 87);
  const auto tiles = Tiles(f.Data(), Difficulty::Normal);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].type, NoteDataType::Single);
  EXPECT_FLOAT_EQ(tiles[0].duration, 0.0f);
  EXPECT_EQ(tiles[1].type, NoteDataType::Multi);
  EXPECT_FLOAT_EQ(tiles[1].duration, 0.087f);
}

TEST_F(MidiNoteGeneratorTest, SimultaneousNotesMakeOnePairedTileExceptInTwoSongs) {
  struct Case {
    // Together with the 3 ms offset these decide which note ends first. With 87 and 86 the ends
    // are 1087 and 1089 ms, so the first note is kept and its 87 ticks make a long tile. With 86
    // and 87 they are 1086 and 1090, so the kept note is a short one although its partner is long.
    std::uint64_t firstLength, secondLength;  // second note starts 3 ms after the first
    // Songs 5 and 8 do not pair: the second note is dropped and the tile stays Single or Multi.
    // Song 7 lies between them and pairs as usual, so the exception goes by exact id and not by a
    // range.
    int songId;
    NoteDataType type;
    float duration;
  };
  const Case cases[] = {
      {50, 60, 0, NoteDataType::Dual_Single, 0.0f},
      // The note that ends first is the candidate that is kept.
      {87, 86, 0, NoteDataType::Dual_Multi, 0.087f},
      {86, 87, 0, NoteDataType::Dual_Single, 0.0f},
      {50, 60, 5, NoteDataType::Single, 0.0f},
      {87, 86, 8, NoteDataType::Multi, 0.087f},
      {50, 60, 7, NoteDataType::Dual_Single, 0.0f},
  };
  for (const Case& c : cases) {
    MsFile f;
    f.Note(1000, 85, c.firstLength);
    f.Note(1003, 87, c.secondLength);
    const auto tiles = Tiles(f.Data(), Difficulty::Normal, Context(c.songId));
    // One tile is expected in every case, paired or not, because the second note never becomes a
    // tile of its own. The assertion also protects the indexing below.
    ASSERT_EQ(tiles.size(), 1u) << c.firstLength << "/" << c.secondLength << " song " << c.songId;
    EXPECT_EQ(tiles[0].type, c.type) << c.firstLength << "/" << c.secondLength;
    EXPECT_NEAR(tiles[0].duration, c.duration, 1e-6f);
  }
}

TEST_F(MidiNoteGeneratorTest, CloseNotesAndNotesDuringALongTileAreDropped) {
  struct Case {
    const char* what;
    std::uint64_t start, length;  // of the second note; the first is short at 1000 ms
    // Seconds, copied to timeMaximumSkipNote. A small value does not switch thinning off: at 0.01
    // s a note 50 ms later is still dropped, so a floor of 100 ms applies. A value above that
    // floor raises it, as the 0.2 s case shows for a note 150 ms later.
    float minimumGap;
    bool kept;
  };
  // Gaps run from start to start: the first note begins at 1000 ms, so 1100 is exactly on the 100
  // ms limit and is kept.
  const Case cases[] = {
      {"50 ms after a short tile", 1050, 20, 0.01f, false},
      {"150 ms after a short tile", 1150, 20, 0.01f, true},
      {"exactly 100 ms after a short tile", 1100, 20, 0.01f, true},
      {"150 ms with a 0.2 s minimum gap", 1150, 20, 0.2f, false},
  };
  for (const Case& c : cases) {
    MsFile f;
    f.Note(1000, 84, 20);
    f.Note(c.start, 86, c.length);
    NoteGeneratorContext ctx = Context();
    ctx.timeMaximumSkipNote = c.minimumGap;
    EXPECT_EQ(Tiles(f.Data(), Difficulty::Normal, ctx).size(), c.kept ? 2u : 1u) << c.what;
  }

  MsFile f;
  // The notes end at 1500, 1600 and 1620 ms, so they arrive in the order written. The second
  // starts at 1.4 s, before the long tile ends at 1.5 s, and goes. The third starts 0.1 s after
  // that end and stays.
  f.Note(1000, 84, 500);  // long tile 1.0 .. 1.5 s
  f.Note(1400, 86, 200);  // starts while it sounds, ends after it
  f.Note(1600, 88, 20);   // after it
  EXPECT_EQ(NodeIds(Tiles(f.Data(), Difficulty::Normal)), (std::vector<int>{84, 88}));

  // A long note that began before shorter ones ends after them, so it arrives last and starts
  // before the newest tile: dropped.
  MsFile g;
  // The ends are 3000, 1320 and 1620 ms, so the arrival order is 86, 88, 84. When 84 arrives its
  // start of 1.0 s lies before the tile at 1.6 s.
  g.Note(1000, 84, 2000);
  g.Note(1300, 86, 20);
  g.Note(1600, 88, 20);
  EXPECT_EQ(NodeIds(Tiles(g.Data(), Difficulty::Normal)), (std::vector<int>{86, 88}));
}

TEST_F(MidiNoteGeneratorTest, TilesCarryTimeSegmentOrderAndTheLastFlag) {
  MsFile f;
  f.Note(0, 74, 20);
  // This note and the next lie on either side of the 30 s boundary, and still do after the 0.1 s
  // delay is taken off: 29.85 s falls in segment 1 and 30.05 s in segment 2.
  f.Note(29950, 74, 20);
  f.Note(30150, 75, 20);
  f.Note(75000, 76, 200);
  const SongSegments segments({0.0f, 30.0f, 60.0f}, {1.0f, 1.2f, 1.4f});
  const auto tiles = Tiles(f.Data(), Difficulty::Easy, Context(0, 0.1f, segments));
  ASSERT_EQ(tiles.size(), 4u);
  // A time below zero is kept as it is, not raised to 0, and such a tile still belongs to segment
  // 1.
  EXPECT_FLOAT_EQ(tiles[0].timeAppear, -0.1f);  // AUDIO_DELAY_MIDI comes off every note
  EXPECT_EQ(tiles[0].indexTrack, 1);
  EXPECT_NEAR(tiles[1].timeAppear, 29.85f, 1e-4f);
  EXPECT_EQ(tiles[1].indexTrack, 1);
  EXPECT_NEAR(tiles[2].timeAppear, 30.05f, 1e-4f);
  EXPECT_EQ(tiles[2].indexTrack, 2);
  EXPECT_FLOAT_EQ(tiles[2].speedBegin, 1.2f);
  EXPECT_EQ(tiles[3].indexTrack, 3);
  EXPECT_FLOAT_EQ(tiles[3].speedBegin, 1.4f);
  for (int i = 0; i < 4; ++i) {
    // noteOrder is the index in the finished list, and the last flag belongs to the final tile
    // alone.
    EXPECT_EQ(tiles[i].noteOrder, i);
    EXPECT_EQ(tiles[i].isLastNote, i == 3);
    EXPECT_FLOAT_EQ(tiles[i].timeKeepSong, 0.2f);
  }
  // Its 200 ticks are over the limit of 86, so the last tile can be a long one.
  EXPECT_EQ(tiles[3].type, NoteDataType::Multi);
}

TEST_F(MidiNoteGeneratorTest, SegmentMarkersOfWholeLevels) {
  // With n segments, the first tile of segment k is marked 2k - 1, the last one 2k, and the
  // level's final tile 2n. Here n is 3, so a level ends on 6.
  const SongSegments three({0.0f, 30.0f, 60.0f}, {1.0f, 1.0f, 1.0f});
  // 20 tiles: 5 in segment 1, then 15 in segment 2.
  MsFile f;
  // Tiles at 25 to 29 s fall in segment 1, and those at 31 to 45 s in segment 2.
  for (int i = 0; i < 5; ++i) f.Note(25000u + 1000u * i, 74);
  for (int i = 0; i < 15; ++i) f.Note(31000u + 1000u * i, 74);
  std::vector<int> expected(20, -1);
  expected[0] = 1;
  // Tile 4 closes segment 1 (2 x 1 = 2) and tile 5 opens segment 2 (2 x 2 - 1 = 3).
  expected[4] = 2;
  expected[5] = 3;
  // The final tile gets 6 although it lies in segment 2, because the end marker comes from the
  // number of segments in the song and not from the segment reached.
  expected[19] = 6;
  EXPECT_EQ(Markers(Tiles(f.Data(), Difficulty::Easy, Context(0, 0.0f, three))), expected);

  MsFile inOne;
  // All six tiles stay in segment 1, so there is no change to mark, and the level still ends on 6.
  for (int i = 0; i < 6; ++i) inOne.Note(1000u * i, 74);
  EXPECT_EQ(Markers(Tiles(inOne.Data(), Difficulty::Easy, Context(0, 0.0f, three))),
            (std::vector<int>{1, -1, -1, -1, -1, 6}));

  MsFile single;
  single.Note(40000, 74);
  const auto one = Tiles(single.Data(), Difficulty::Easy, Context(0, 0.0f, three));
  ASSERT_EQ(one.size(), 1u);
  // A single tile is both first and last. The end marker wins over the opening marker 1.
  EXPECT_EQ(one[0].noteEvent, 6);
  EXPECT_TRUE(one[0].isLastNote);
}

TEST_F(MidiNoteGeneratorTest, ColumnsMoveAwayFromTheLastTileAndItsPartner) {
  MsFile f;
  // A spacing of 200 ms is over the 100 ms limit, so all 300 notes become tiles. The last is at
  // 59.8 s, well before the three special notes.
  for (int i = 0; i < 300; ++i) f.Note(200u * i, 74);
  f.Note(70000, 74);
  f.Note(70002, 75);  // merged into the tile at 70 s
  f.Note(70500, 76);
  const auto tiles = Tiles(f.Data(), Difficulty::Easy);
  // 300 evenly spaced tiles, one merged from the notes at 70000 and 70002 ms, and the one at 70.5
  // s.
  ASSERT_EQ(tiles.size(), 302u);
  std::set<int> seen;
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    const int before = tiles[i - 1].stringIndex;
    const int now = tiles[i].stringIndex;
    ASSERT_GE(now, 0);
    ASSERT_LE(now, 3);
    EXPECT_NE(now, before) << i;
    // The partner column matters most after a paired tile, such as index 301 here, but the rule is
    // checked after every tile.
    EXPECT_NE(now, GetIndexOfCouple(before)) << i;
    seen.insert(now);
  }
  // Over 302 tiles each of the four columns has to turn up, which rules out a choice that keeps
  // the distance but moves between a few columns only.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(tiles[300].type, NoteDataType::Dual_Single);
}

TEST_F(MidiNoteGeneratorTest, NotesPairAcrossTracksInTickOrder) {
  // Track 0 ends a note at the tick where track 1 starts one of the same pitch: the lower
  // track's event comes first, so both notes survive with their own lengths.
  MidiWriter w(1000);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.Tempo(t0, 0, 1000000);
  // Both tracks use pitch 74, so a note-off is matched by pitch and by its place in the merged
  // order. If the note-on at tick 500 were read before the note-off of the same tick, the two
  // notes would overlap and their lengths could get mixed up.
  w.NoteOn(t0, 0, 74);
  w.NoteOff(t0, 500, 74);
  w.NoteOn(t1, 500, 74);
  w.NoteOff(t1, 1500, 74);
  const auto tiles = Tiles(w.Bytes(), Difficulty::Easy);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_FLOAT_EQ(tiles[0].timeAppear, 0.0f);
  EXPECT_FLOAT_EQ(tiles[0].duration, 0.5f);
  // The second note starts exactly where the first long tile ends. It is kept, so the end of a
  // long tile no longer counts as inside it.
  EXPECT_FLOAT_EQ(tiles[1].timeAppear, 0.5f);
  EXPECT_FLOAT_EQ(tiles[1].duration, 1.0f);
}

TEST_F(MidiNoteGeneratorTest, TempoDefaultsTo500000AndTheFirstOneRules) {
  MidiWriter w(480);
  const int t = w.AddTrack();
  // No tempo is written yet, so 960 ticks are two quarter notes of 0.5 s each, which places the
  // tile at 1.0 s.
  w.Note(t, 960, 74, 10);
  auto tiles = Tiles(w.Bytes(), Difficulty::Easy);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_FLOAT_EQ(tiles[0].timeAppear, 1.0f);
  // With 250000 µs per quarter the two quarters take 0.5 s. If the second tempo at tick 480
  // counted too, the note would fall at 0.25 + 1.0 = 1.25 s.
  w.Tempo(t, 0, 250000);
  w.Tempo(t, 480, 1000000);
  tiles = Tiles(w.Bytes(), Difficulty::Easy);
  EXPECT_FLOAT_EQ(tiles[0].timeAppear, 0.5f);
}

TEST_F(MidiNoteGeneratorTest, EmptyBrokenAndTileLessSourcesReportTheirOwnWay) {
  // An empty source is reported through the error callback and the log, while the return value
  // stays empty.
  Outcome empty = Generate({}, Difficulty::Normal);
  EXPECT_FALSE(empty.returned);
  EXPECT_EQ(empty.errors, (std::vector<std::string>{"MIDI file is empty"}));
  EXPECT_EQ(empty.progressCalls + empty.completeCalls, 0);
  EXPECT_TRUE(
      log.Contains(host::LogLevel::Warning,
                   "Trying to parse note data from empty MIDI content, stopping progress..."));

  // The header declares 2 tracks and the data ends right after it. Unlike the empty source, a file
  // that cannot be read comes back as the return value, and the error callback is not called.
  const Bytes broken = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
  Outcome bad = Generate(broken, Difficulty::Normal);
  ASSERT_TRUE(bad.returned);
  EXPECT_NE(bad.returned->find("declares 2 tracks"), std::string::npos) << *bad.returned;
  EXPECT_TRUE(bad.errors.empty());
  EXPECT_EQ(bad.progressCalls + bad.completeCalls, 0);

  MsFile f;
  // The file is valid but its one note belongs to SuperEasy, so a SuperHard level has no tiles.
  // That goes to the error callback, as for an empty source.
  f.Note(0, 60);
  Outcome none = Generate(f.Data(), Difficulty::SuperHard);
  EXPECT_FALSE(none.returned);
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_NE(none.errors[0].find("no playable note for difficulty SuperHard"), std::string::npos);
  EXPECT_EQ(none.progressCalls + none.completeCalls, 0);

  MidiNoteGenerator generator;  // absent callbacks are fine
  // The two calls cover a finished level and an empty source, so each of the three callbacks would
  // be due in one of them.
  EXPECT_FALSE(generator.GenerateNotes(f.Data(), Difficulty::SuperEasy, nullptr, nullptr, nullptr));
  EXPECT_FALSE(generator.GenerateNotes({}, Difficulty::SuperEasy, nullptr, nullptr, nullptr));
}

TEST_F(MidiNoteGeneratorTest, MakeLevelCarriesTheReasonOfEveryFailure) {
  MsFile f;
  f.Note(0, 60);
  f.Note(500, 61);
  const Bytes good = f.Data();
  // MakeLevel has no callbacks. The failures that GenerateNotes spreads over its return value and
  // its error callback all arrive here as the error text of the result.
  struct Case {
    const char* name;
    Bytes bytes;
    Difficulty difficulty;
    const char* reason;  // nullptr: a level
  };
  const Case cases[] = {
      {"good", good, Difficulty::SuperEasy, nullptr},
      {"empty", {}, Difficulty::SuperEasy, "MIDI file is empty"},
      {"broken",
       {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96},
       Difficulty::SuperEasy,
       "Invalid MIDI file: the header declares 2 tracks"},
      {"random bytes", {0x13, 0x37, 0xBE, 0xEF}, Difficulty::SuperEasy, "no MThd header"},
      {"no note in the band", good, Difficulty::SuperHard,
       "no playable note for difficulty SuperHard"},
  };
  const MidiNoteGenerator generator(Context());
  for (const Case& c : cases) {
    // Seeded again before the second run below, so both draw the same random numbers and their
    // columns can be compared.
    MidiNoteGenerator::SeedRandom(99);
    const Result<std::vector<NoteData>> level = generator.MakeLevel(c.bytes, c.difficulty);
    if (c.reason == nullptr) {
      ASSERT_TRUE(level) << c.name << ": " << level.Error();
      MidiNoteGenerator::SeedRandom(99);
      const std::vector<NoteData> same = Tiles(c.bytes, c.difficulty);
      ASSERT_EQ(level->size(), same.size()) << c.name;
      for (std::size_t i = 0; i < same.size(); ++i) {
        // Exact equality instead of a tolerance, because both entry points should do the same
        // arithmetic on the same bytes.
        EXPECT_EQ((*level)[i].timeAppear, same[i].timeAppear) << c.name;
        EXPECT_EQ((*level)[i].stringIndex, same[i].stringIndex) << c.name;
      }
      continue;
    }
    ASSERT_FALSE(level) << c.name;
    EXPECT_NE(level.Error().find(c.reason), std::string::npos) << c.name << ": " << level.Error();
  }
}

TEST_F(MidiNoteGeneratorTest, IgnoredEventsAreLoggedAndTheFirstTempoTimesTheLevel) {
  MidiWriter w(480);
  const int t = w.AddTrack();
  w.Tempo(t, 0, 500000);
  // A raw event, so that a tempo of 0 gets into the file. It comes after a valid first tempo, so
  // it is ignored with a warning and does not make the file fail.
  w.Raw(t, 10, {0xFF, 0x51, 0x03, 0, 0, 0});  // a later tempo of 0
  w.Note(t, 960, 60, 50);
  const Result<std::vector<NoteData>> level =
      MidiNoteGenerator(Context()).MakeLevel(w.Bytes(), Difficulty::SuperEasy);
  ASSERT_TRUE(level) << level.Error();
  ASSERT_EQ(level->size(), 1u);
  // 960 ticks at 480 per quarter are two quarters of 0.5 s under the first tempo.
  EXPECT_FLOAT_EQ(level->front().timeAppear, 1.0f);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "later Set Tempo event of 3 bytes giving 0"));
}

TEST_F(MidiNoteGeneratorTest, ProgressThenCompleteWithTheSameList) {
  MsFile f;
  f.Note(0, 74);
  f.Note(1000, 74);
  Outcome o = Generate(f.Data(), Difficulty::Easy);
  // Progress is a single call with the value 1.0 once the tiles exist, not a series of growing
  // steps.
  EXPECT_EQ(o.progressCalls, 1);
  EXPECT_FLOAT_EQ(o.progress, 1.0f);
  EXPECT_EQ(o.completeCalls, 1);
  EXPECT_EQ(o.tiles.size(), 2u);
}

TEST_F(MidiNoteGeneratorTest, ContextComesFromTheSongAndTheConfiguration) {
  ConfigSongDataItem song;
  song.id = 8;
  song.str_SongClip = "0;30";
  song.str_SongSpeed = "1";  // too short: the second segment plays at 1
  GameConfigModel config;
  config.AUDIO_DELAY_MIDI = 0.25f;
  config.TIME_MAXIMUM_SKIP_NOTE = 0.05f;
  // Taken before the banded flag is set on the song, so this context shows the default and the
  // second call below shows the flag being carried over.
  const NoteGeneratorContext c = NoteGeneratorContext::From(song, config);
  EXPECT_FALSE(c.banded);
  song.banded = true;
  EXPECT_TRUE(NoteGeneratorContext::From(song, config).banded);
  EXPECT_EQ(c.songId, 8);
  EXPECT_FLOAT_EQ(c.audioDelayMidi, 0.25f);
  EXPECT_FLOAT_EQ(c.timeMaximumSkipNote, 0.05f);
  EXPECT_EQ(c.segments.Count(), 2);
  // The speed list is filled with 1 up to the number of clip points, so each segment has a speed.
  EXPECT_EQ(c.segments.Speed(), (std::vector<float>{1.0f, 1.0f}));
}

// --- converter ---

MidiNoteData Source(float time, float duration = 0.0f) {
  MidiNoteData n;
  n.timeAppear = time;
  n.duration = duration;
  // The same pitch for every source note. The converter does not pass it on: its tiles are
  // numbered 0, 1, 2 and so on.
  n.nodeID = 69;
  return n;
}

TEST_F(MidiNoteGeneratorTest, ConverterThinsWithItsOwnRulesAndLogsDrops) {
  // Entries are handled in list order and not sorted by time, which is why the second 1.0 s entry
  // meets the tile at 1.702 s. The long note ends at 1.7 s, and 1.702 s is kept, so the 100 ms
  // spacing is not measured from the end of a long tile.
  const std::vector<MidiNoteData> input = {
      Source(1.0f),         // kept
      Source(1.08f),        // 80 ms: "Too close"
      Source(1.2f, 0.5f),   // kept, long
      Source(1.5f),         // while the long note sounds
      Source(1.702f),       // kept
      Source(1.704f),       // together with it: paired
      Source(1.0f),         // far before the newest short tile: "too close"
      Source(2.0f, -1.0f),  // a negative length counts as none
  };
  // The boundary at 1.75 s separates the two ways to look up a tile: 1.702 s is in segment 1, but
  // with the 0.25 s latency added it would be 1.952 s and in segment 2.
  const SongSegments segments({0.0f, 1.75f}, {1.0f, 2.0f});
  const auto tiles =
      MidiNoteGenerator::ConvertNotePianoToTessaroNoteData(input, Context(0, 0, segments), 0.25f);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(NodeIds(tiles), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(tiles[0].type, NoteDataType::Single);
  EXPECT_EQ(tiles[1].type, NoteDataType::Multi);
  EXPECT_FLOAT_EQ(tiles[1].duration, 0.5f);
  EXPECT_EQ(tiles[2].type, NoteDataType::Dual_Single);
  EXPECT_EQ(tiles[3].type, NoteDataType::Single);
  EXPECT_FLOAT_EQ(tiles[0].timeAppear, 1.25f);  // latency added at the end
  EXPECT_EQ(tiles[2].indexTrack, 1);            // looked up at 1.702, before the latency
  EXPECT_EQ(tiles[3].indexTrack, 2);
  // The tiles lie in segments 1, 1, 1 and 2. The change falls in the last pair, which gets no
  // change markers, and the final tile gets 2 x 2 = 4.
  EXPECT_EQ(Markers(tiles), (std::vector<int>{1, -1, -1, 4}));
  // The converter leaves the last flag unset even on the final tile, unlike the generator.
  for (const NoteData& t : tiles) EXPECT_FALSE(t.isLastNote);
  // The count depends on upper and lower case: this text belongs to the 1.08 s entry, and the
  // lower-case one below to the entry that lies before the newest tile.
  EXPECT_EQ(log.Count("Too close"), 1);
  EXPECT_EQ(log.Count("a long note is going on"), 1);
  EXPECT_EQ(log.Count("too close"), 1);
}

TEST_F(MidiNoteGeneratorTest, ConverterOfAnEmptyListGivesNoTiles) {
  // An empty input is no failure to the caller, who gets an empty list. The error shows up in the
  // log only.
  EXPECT_TRUE(MidiNoteGenerator::ConvertNotePianoToTessaroNoteData({}, Context(), 0.0f).empty());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "No tiles were made"));
}

TEST_F(MidiNoteGeneratorTest, AudioLatencyComesFromTheSettingsStore) {
  GameConfigModel config;
  config.DEFAULT_AUDIO_LATENCY = 0.07f;
  // Nothing is stored yet, so the configured default is used.
  EXPECT_FLOAT_EQ(MidiNoteGenerator::ReadAudioLatencySetting(config), 0.07f);
  host::Settings::SetFloat("Audio_Latencyv3.90", 0.12f);
  EXPECT_FLOAT_EQ(MidiNoteGenerator::ReadAudioLatencySetting(config), 0.12f);
  // The settings key is itself part of the configuration. Under another key the stored 0.12 is not
  // found and the default of 0.07 applies again.
  config.KEY_AUDIO_LATENCY = "other";
  EXPECT_FLOAT_EQ(MidiNoteGenerator::ReadAudioLatencySetting(config), 0.07f);
}

}  // namespace
