// MIDI file reader: what it delivers from good files and how it refuses broken ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/MidiFile.hpp"
#include "song/MidiParser.hpp"
#include "song/MidiWriter.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds MIDI bytes to MidiFile::Read and checks the events, errors and warnings that come back.
// Well-formed input comes from MidiWriter or from byte lists wrapped by Track, Concat and File;
// the same helpers build the damaged input, since they check nothing. ReadOk is for files that
// must be accepted: a refusal is recorded as a failure but the test goes on with an empty file, so
// callers should assert the track count before indexing. Two case tables, one for refused files
// and one for files read with events left out, put the case name in their failure messages.
MidiFile ReadOk(const Bytes& bytes) {
  MidiFile::ReadResult r = MidiFile::Read(bytes);
  EXPECT_TRUE(r) << r.error;
  // The file is moved out because the result holding it ends with this function.
  return r ? std::move(*r.file) : MidiFile{};
}

// A header chunk followed by raw chunk bytes.
Bytes File(int format, int tracks, int division, const Bytes& rest) {
  // The numbers are big-endian: division 480 would be written as 01 E0. The track count is what
  // the header claims and is not compared with `rest`, which lets a case declare two tracks and
  // supply one.
  Bytes out = {'M',
               'T',
               'h',
               'd',
               0,
               0,
               0,
               6,
               0,
               static_cast<std::uint8_t>(format),
               static_cast<std::uint8_t>(tracks >> 8),
               static_cast<std::uint8_t>(tracks),
               static_cast<std::uint8_t>(division >> 8),
               static_cast<std::uint8_t>(division)};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// One MTrk chunk holding `body` (delta times included), its length computed.
Bytes Track(const Bytes& body) {
  // Only the low 16 bits of the length are written, so a body may have at most 65,535 bytes. No
  // end-of-track event is added; a body that needs one must bring it.
  Bytes out = {'M',
               'T',
               'r',
               'k',
               0,
               0,
               static_cast<std::uint8_t>(body.size() >> 8),
               static_cast<std::uint8_t>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Joins the parts in the order given, with nothing between them, so loose bytes can be put before,
// between or after chunks.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MidiFileTest, ReadsTracksWithAbsoluteTicksAndRunningStatus) {
  MidiWriter w(480);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.Tempo(t0, 0, 400000);
  // Starts at tick 100 and lasts 50 ticks, which gives a note-on at 100 and a note-off at 150,
  // with velocity 90 on channel 3.
  w.Note(t1, 100, 60, 50, 90, 3);
  w.Note(t1, 200, 62, 300);
  // Added last but due at tick 250, so it must come back fourth, between the note-on at 200 and
  // the note-off at 500.
  w.Raw(t1, 250, {0xB0, 7, 100});  // a controller between the notes
  // Both written forms, with and without running status, must read back as the same events.
  for (bool running : {true, false}) {
    const MidiFile f = ReadOk(w.Bytes(running));
    EXPECT_EQ(f.Format(), 1);
    EXPECT_EQ(f.Division(), 480);
    ASSERT_EQ(f.Tracks().size(), 2u);
    ASSERT_EQ(f.Tracks()[0].size(), 1u);
    EXPECT_TRUE(f.Tracks()[0][0].IsMeta(MidiMetaKind::SetTempo));
    EXPECT_EQ(f.Tracks()[0][0].microsecondsPerQuarterNote, 400000u);
    const auto& events = f.Tracks()[1];
    // Two notes give four events and the controller is the fifth.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(events[0].IsNoteOn());
    EXPECT_EQ(events[0].absoluteTick, 100u);
    EXPECT_EQ(events[0].data1, 60);
    EXPECT_EQ(events[0].data2, 90);
    EXPECT_EQ(events[0].channel, 3);
    EXPECT_TRUE(events[1].IsNoteOff());
    EXPECT_EQ(events[1].absoluteTick, 150u);
    EXPECT_TRUE(events[2].IsNoteOn());
    EXPECT_EQ(events[2].absoluteTick, 200u);
    EXPECT_EQ(events[3].channelKind, MidiChannelKind::Controller);
    EXPECT_TRUE(events[4].IsNoteOff());
    EXPECT_EQ(events[4].absoluteTick, 500u);
    EXPECT_EQ(events[4].track, 1);
  }
}

TEST(MidiFileTest, NoteOnWithVelocityZeroIsANoteOff) {
  MidiWriter w;
  const int t = w.AddTrack();
  w.NoteOn(t, 0, 64);
  w.NoteOff(t, 10, 64, 0, /*asZeroVelocityNoteOn=*/true);
  const MidiFile f = ReadOk(w.Bytes());
  ASSERT_EQ(f.Tracks()[0].size(), 2u);
  EXPECT_TRUE(f.Tracks()[0][1].IsNoteOff());
  // The lookup by kind must agree with IsNoteOff: the zero-velocity event counts as a note-off and
  // no longer as a note-on.
  EXPECT_EQ(f.EventsOfKind(MidiChannelKind::NoteOn).size(), 1u);
  EXPECT_EQ(f.EventsOfKind(MidiChannelKind::NoteOff).size(), 1u);
}

// Ticks add up across skipped events: the note-on comes at 0x10 = 16 and the next delta of 16 puts
// the note-off at 32. That note-off has no status byte, so the reader must still hold 0x90 from
// before the escaped sysex, and velocity 0 turns it into a note-off. The last event is cut short
// on purpose: reading beyond the end of track would fail the file.
TEST(MidiFileTest, SkipsOtherMetaEventsSysexAndUnknownChunks) {
  const Bytes body = {0x00, 0xFF, 0x03, 0x04, 'S',  'o',  'n',  'g',   // track name
                      0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7,              // sysex
                      0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,  // 6/8
                      0x10, 0x90, 0x3C, 0x40,                          // note-on at 16
                      0x00, 0xF7, 0x01, 0x00,                          // escaped sysex
                      0x10, 0x3C, 0x00,  // running status across them: note-off
                      0x00, 0xFF, 0x2F, 0x00, 0x05, 0x90, 0x3C};  // after end of track: ignored
  // The unknown chunk is passed over by its length of 2 and does not count as the declared track.
  // The three zeros at the end are too few for a chunk header, but are accepted because the one
  // declared track has been read by then.
  const Bytes file = Concat({File(1, 1, 96, {}), Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2},
                             Track(body), Bytes{0, 0, 0}});
  const MidiFile f = ReadOk(file);
  ASSERT_EQ(f.Tracks().size(), 1u);
  const auto& e = f.Tracks()[0];
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(e[0].IsMeta(MidiMetaKind::TimeSignature));
  EXPECT_EQ(e[0].timeSignature[0], 6);
  // The denominator is stored as a power of two: 3 means 2^3 = 8, hence 6/8.
  EXPECT_EQ(e[0].timeSignature[1], 3);
  EXPECT_TRUE(e[1].IsNoteOn());
  EXPECT_EQ(e[1].absoluteTick, 16u);
  EXPECT_TRUE(e[2].IsNoteOff());
  EXPECT_EQ(e[2].absoluteTick, 32u);
}

// Pitches are numbered in the order expected after merging, while the calls are shuffled. Tick 0
// gives 1 and 2 from track 0 and 3 from track 2, tick 5 gives 4 and 5, and tick 10 gives 6 and 7.
TEST(MidiFileTest, CombinedTrackOrdersByTickThenTrackThenFileOrder) {
  MidiWriter w;
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  const int t2 = w.AddTrack();
  w.NoteOn(t2, 0, 3);
  w.NoteOn(t0, 0, 1);
  w.NoteOn(t0, 0, 2);
  w.NoteOn(t1, 5, 4);
  w.NoteOn(t0, 10, 6);
  w.NoteOn(t1, 10, 7);
  w.NoteOn(t2, 5, 5);
  // Added after later events of its track, yet at tick 0 it must sort between pitches 2 and 3,
  // which is index 2 of the combined track.
  w.Tempo(t1, 0, 500000);
  const MidiFile f = ReadOk(w.Bytes());
  std::vector<int> notes;
  for (const MidiEvent& e : f.CombinedNoteTrack()) notes.push_back(e.data1);
  EXPECT_EQ(notes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  const std::vector<MidiEvent> all = f.CombinedTrack();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_TRUE(all[2].IsMeta(MidiMetaKind::SetTempo));  // track 1 at tick 0 comes after track 0
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_LE(all[i - 1].absoluteTick, all[i].absoluteTick);
  }
}

TEST(MidiFileTest, TempoRecomputesBeatsPerMinuteWithTheTimeSignature) {
  MidiTempo tempo;
  EXPECT_EQ(tempo.MicrosecondsPerQuarterNote(), 500000u);
  EXPECT_EQ(tempo.BeatsPerMinute(), 120.0);
  tempo.SetDenominatorExponent(3);
  EXPECT_EQ(tempo.BeatsPerMinute(), 120.0);  // only a new tempo recomputes it
  tempo.SetMicrosecondsPerQuarterNote(500000);
  // With eighth notes as the beat there are twice as many: 60,000,000 / 500,000 = 120 quarters, so
  // 240 beats.
  EXPECT_EQ(tempo.BeatsPerMinute(), 240.0);
  tempo.SetDenominatorExponent(2);
  tempo.SetMicrosecondsPerQuarterNote(700000);  // 60,000,000 / 700,000 = 85 in whole numbers
  EXPECT_EQ(tempo.BeatsPerMinute(), 85.0);
  // Zero is refused and the previous tempo kept, since the rate is found by dividing by this
  // value.
  tempo.SetMicrosecondsPerQuarterNote(0);
  EXPECT_EQ(tempo.MicrosecondsPerQuarterNote(), 700000u);
}

// `error` is a part of the expected message, not the whole text.
struct BrokenCase {
  const char* name;
  Bytes bytes;
  const char* error;
};

TEST(MidiFileTest, BrokenFilesGiveAClearError) {
  // A well-formed note-on at tick 0, so a case using it fails for its header, its chunk layout or
  // another track, not for this event.
  const Bytes note = {0x00, 0x90, 0x3C, 0x40};
  // Some cases need their numbers worked out. 0xE728 has its top bit set, which marks a division
  // in SMPTE frames instead of ticks per quarter note. "chunk past end" claims 0x1000 = 4,096
  // bytes and holds 2. "runaway delta" sets the continuation bit in four bytes, so a fifth would
  // be needed. "data above 127" has a status byte, 0xC0, where a velocity belongs.
  const BrokenCase cases[] = {
      {"empty", {}, "no MThd header"},
      {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "no MThd header"},
      {"header cut", {'M', 'T', 'h', 'd', 0, 0}, "header is cut short"},
      {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}, "shorter than 6"},
      {"header past end", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "runs past the end"},
      {"division 0", File(1, 1, 0, Track(note)), "division is 0"},
      {"smpte", File(1, 1, 0xE728, Track(note)), "SMPTE"},
      {"format 3", File(3, 1, 96, Track(note)), "format 3"},
      {"format 0 two tracks", File(0, 2, 96, Concat({Track(note), Track(note)})), "format 0"},
      {"chunk past end", File(1, 1, 96, {'M', 'T', 'r', 'k', 0, 0, 0x10, 0, 0, 0x90}),
       "only 2 remain"},
      {"chunk header cut", File(1, 2, 96, Concat({Track(note), Bytes{'M', 'T', 'r'}})),
       "chunk header is cut short"},
      {"missing track", File(1, 2, 96, Track(note)), "declares 2 tracks but the file holds 1"},
      {"no track", File(1, 1, 96, {}), "declares 1 tracks"},
      {"runaway delta", File(1, 1, 96, Track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1})),
       "longer than 4 bytes"},
      {"delta cut", File(1, 1, 96, Track({0x00, 0x90, 0x3C, 0x40, 0x81})),
       "ends inside a delta time"},
      {"no status", File(1, 1, 96, Track({0x00, 0x3C, 0x40})), "without a status byte"},
      {"channel cut", File(1, 1, 96, Track({0x00, 0x90, 0x3C})), "inside a channel message"},
      {"data above 127", File(1, 1, 96, Track({0x00, 0x90, 0x3C, 0xC0})), "above 127"},
      // 128 itself is one past the end of a 128-entry pitch or velocity table.
      {"velocity 128", File(1, 1, 96, Track({0x00, 0x90, 0x3C, 0x80})), "above 127"},
      {"pitch 128", File(1, 1, 96, Track({0x00, 0x90, 0x80, 0x40})), "above 127"},
      {"program 128", File(1, 1, 96, Track({0x00, 0xC0, 0x80})), "above 127"},
      {"meta past end", File(1, 1, 96, Track({0x00, 0xFF, 0x01, 0x10, 'a'})),
       "meta event runs past"},
      {"meta length runaway", File(1, 1, 96, Track({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0})),
       "longer than 4 bytes"},
      {"sysex past end", File(1, 1, 96, Track({0x00, 0xF0, 0x05, 0x01})), "system exclusive"},
      {"tempo 0", File(1, 1, 96, Track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})), "0 microseconds"},
      {"short tempo", File(1, 1, 96, Track({0x00, 0xFF, 0x51, 0x02, 1, 0})), "fewer than 3"},
      // The first tempo of the file is the one that times the notes, wherever it sits.
      {"first tempo 0 in the second track",
       File(1, 2, 96, Concat({Track(note), Track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})})),
       "track 1: a Set Tempo event gives 0"},
      {"tempo 0 before a good one",
       File(1, 1, 96,
            Track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0, 0x00, 0xFF, 0x51, 0x03, 7, 0xA1, 0x20})),
       "0 microseconds"},
      {"realtime byte", File(1, 1, 96, Track({0x00, 0xF8})), "0xF8 is not allowed"},
  };
  for (const BrokenCase& c : cases) {
    const MidiFile::ReadResult r = MidiFile::Read(c.bytes);
    EXPECT_FALSE(r) << c.name;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the prefix.
    EXPECT_EQ(r.error.rfind("Invalid MIDI file: ", 0), 0u) << c.name << ": " << r.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
}

// The limit is inclusive: a file of exactly kMaxFileBytes is read, and one more byte gets it
// refused. 16 MB is 16 x 1,048,576 = 16,777,216 bytes, so the message must name 16,777,217.
TEST(MidiFileTest, FilesAboveTheSizeLimitAreRefusedBeforeReading) {
  Bytes big = File(1, 1, 96, Track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40}));
  big.resize(MidiFile::kMaxFileBytes, 0);  // trailing padding: still read
  EXPECT_TRUE(MidiFile::Read(big));
  big.push_back(0);
  const MidiFile::ReadResult r = MidiFile::Read(big);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error.find("16777217 bytes"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("16 MB"), std::string::npos) << r.error;
}

// Hand-made files with events that nothing can use: the file is read, the events are left out
// and named, and the notes are timed by the first tempo.
struct TolerableCase {
  const char* name;
  Bytes bytes;
  std::size_t tempos;      // Set Tempo events delivered
  std::size_t signatures;  // Time Signature events delivered
  std::size_t ignored;     // events left out
  // With nullptr the text is not checked, but the number of warnings still is.
  const char* warning;     // part of the first warning, when one is expected
  float noteStart;         // seconds of the note-on at tick 96
};

TEST(MidiFileTest, UnusableEventsAreLeftOutAndTheFileIsRead) {
  // Division 96: the note-on at tick 96 is one quarter note in.
  const Bytes tempo500k = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  // The note-off follows 16 ticks later, at tick 112. Events put before the note have delta 0, so
  // they do not move it.
  const Bytes note = {0x60, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40};
  auto body = [](std::initializer_list<Bytes> parts) { return Concat(parts); };
  // Wrong handling would show in the note's time: 03 D0 90 is 250,000 microseconds, which would
  // put the note at 0.25 s instead of 0.5. The 4-byte tempo starts with the same three bytes and
  // must be dropped, not read in part. "Later" follows track order, so a zero tempo in track 1 is
  // tolerated once track 0 has given a good one. Cases without a tempo expect the default of
  // 500,000.
  const TolerableCase cases[] = {
      {"later tempo 0",
       File(1, 1, 96, Track(body({tempo500k, {0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, note}))), 1, 0, 1,
       "later Set Tempo event of 3 bytes giving 0", 0.5f},
      {"later tempo of 2 bytes",
       File(1, 1, 96, Track(body({tempo500k, {0x00, 0xFF, 0x51, 0x02, 1, 0}, note}))), 1, 0, 1,
       "later Set Tempo event of 2 bytes", 0.5f},
      {"later tempo of 4 bytes",
       File(1, 1, 96,
            Track(body({tempo500k, {0x00, 0xFF, 0x51, 0x04, 0x03, 0xD0, 0x90, 0}, note}))),
       1, 0, 1, "of 4 bytes", 0.5f},
      {"later tempo 0 in a later track",
       File(1, 2, 96,
            Concat({Track(tempo500k), Track(body({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, note}))})),
       1, 0, 1, "track 1: a later Set Tempo", 0.5f},
      {"later good tempo is kept but does not time",
       File(1, 1, 96, Track(body({tempo500k, {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, note}))),
       2, 0, 0, nullptr, 0.5f},
      {"short time signature", File(1, 1, 96, Track(body({{0x00, 0xFF, 0x58, 0x02, 6, 3}, note}))),
       0, 0, 1, "Time Signature event of 2 bytes is ignored", 0.5f},
      {"empty time signature before a good one",
       File(1, 1, 96,
            Track(body({{0x00, 0xFF, 0x58, 0x00, 0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8}, note}))),
       0, 1, 1, "of 0 bytes", 0.5f},
      {"format 2", File(2, 2, 96, Concat({Track(tempo500k), Track(note)})), 1, 0, 0, nullptr, 0.5f},
  };
  for (const TolerableCase& c : cases) {
    const MidiFile::ReadResult r = MidiFile::Read(c.bytes);
    // Must stop the test on failure, because the lines below dereference r.file.
    ASSERT_TRUE(r) << c.name << ": " << r.error;
    EXPECT_EQ(r.file->EventsOfKind(MidiMetaKind::SetTempo).size(), c.tempos) << c.name;
    EXPECT_EQ(r.file->EventsOfKind(MidiMetaKind::TimeSignature).size(), c.signatures) << c.name;
    EXPECT_EQ(r.ignoredEvents, c.ignored) << c.name;
    // The two counts agree here because no case leaves out more than one event, which stays below
    // the cap on warning texts.
    EXPECT_EQ(r.warnings.size(), c.ignored) << c.name;
    if (c.warning != nullptr && !r.warnings.empty()) {
      EXPECT_NE(r.warnings.front().find(c.warning), std::string::npos)
          << c.name << ": " << r.warnings.front();
    }
    MidiData data;
    EXPECT_EQ(MidiParser::ParseNotesData(*r.file, data), 0);
    std::vector<MidiNoteData> notes;
    // The note is in track 0 or track 1 depending on the case, so the lists of all tracks are
    // joined before counting.
    for (const auto& [track, list] : data.notesData)
      notes.insert(notes.end(), list.begin(), list.end());
    ASSERT_EQ(notes.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(notes[0].timeAppear, c.noteStart) << c.name;
    // Expected in every case, also with a 6/8 signature or a later, faster tempo: 60,000,000 /
    // 500,000 = 120.
    EXPECT_EQ(data.beatsPerMinute, 120.0f) << c.name;
  }
}

// Both tracks start at tick 0 with the same timing; only the pitches, 60 and 62, tell which one
// was read first.
TEST(MidiFileTest, FormatTwoTracksAreReadInFileOrder) {
  const Bytes first = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40};
  const Bytes second = {0x00, 0x90, 0x3E, 0x40, 0x10, 0x80, 0x3E, 0x40};
  const MidiFile f = ReadOk(File(2, 2, 96, Concat({Track(first), Track(second)})));
  EXPECT_EQ(f.Format(), 2);
  ASSERT_EQ(f.Tracks().size(), 2u);
  EXPECT_EQ(f.Tracks()[0][0].data1, 0x3C);
  EXPECT_EQ(f.Tracks()[1][0].data1, 0x3E);
}

TEST(MidiFileTest, WarningTextsAreBoundedButEveryIgnoredEventIsCounted) {
  Bytes body = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  // Each event declares 1 byte of data, too short for a time signature, so all 100 are left out.
  // The check on the warnings needs kMaxWarnings to be no more than 100.
  for (int i = 0; i < 100; ++i) body.insert(body.end(), {0x00, 0xFF, 0x58, 0x01, 4});
  const MidiFile::ReadResult r = MidiFile::Read(File(1, 1, 96, Track(body)));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.ignoredEvents, 100u);
  EXPECT_EQ(r.warnings.size(), MidiFile::ReadResult::kMaxWarnings);
}

TEST(MidiFileTest, EveryCutOfAGoodFileIsRefusedOrReadWithinBounds) {
  MidiWriter w(480);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.Tempo(t0, 0, 500000);
  w.TimeSignature(t0, 0, 4, 2);
  // Notes start every 100 ticks and last 90, so each ends before the next begins; the pitches
  // cycle from 72 to 76.
  for (int i = 0; i < 20; ++i) w.Note(t1, 100u * i, 72 + i % 5, 90);
  const Bytes whole = w.Bytes();
  int accepted = 0;
  // Runs from the empty file up to one byte short of the whole, so cuts fall inside the headers as
  // well as the events.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A copy of exactly n bytes: a read beyond the cut would leave this vector instead of finding
    // the rest of the good file.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const MidiFile::ReadResult r = MidiFile::Read(cut);
    if (r)
      ++accepted;
    else
      EXPECT_FALSE(r.error.empty());
  }
  EXPECT_EQ(accepted, 0);  // every cut loses part of the last track
  // Shows that the refusals above come from the cuts and not from the file itself.
  EXPECT_TRUE(MidiFile::Read(whole));
}

}  // namespace
