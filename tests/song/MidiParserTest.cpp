// MIDI note parser: one tempo per file, note pairing per pitch, and what each note records.
#include <gtest/gtest.h>

#include <cmath>

#include "song/MidiParser.hpp"
#include "song/MidiWriter.hpp"

namespace {

// Builds small MIDI files in memory with MidiWriter, parses them and compares the returned notes,
// tempo and signature with values worked out by hand. Parse expects status 0, but as an EXPECT it
// records a failure and still returns the data, so a later at() may then throw. Tests that need
// pre-filled data or a failing status call ParseNotesData directly. Notes are found in notesData
// under their track index, and seconds follow from ticks, ticks per quarter note and a single
// tempo.
MidiData Parse(const std::vector<std::uint8_t>& bytes, const std::vector<int>* tracks = nullptr) {
  MidiData data;
  std::string error;
  EXPECT_EQ(MidiParser::ParseNotesData(bytes, data, tracks, &error), 0) << error;
  return data;
}

// With 480 ticks per quarter and the default 0.5 s per quarter, tick 960 is 2 quarters, so 1.0 s,
// and 480 ticks last 0.5 s. Velocity 127 gives volume 127/127 = 1.
TEST(MidiParserTest, FileWithoutTempoOrSignatureUsesTheDefaults) {
  MidiWriter w(480);
  const int t = w.AddTrack();
  w.Note(t, 960, 60, 480, 127);
  MidiData data;
  // Both fields are filled beforehand to show that parsing leaves them as the caller set them.
  data.songName = "kept";
  data.delay = 2.5f;
  ASSERT_EQ(MidiParser::ParseNotesData(w.Bytes(), data), 0);
  EXPECT_EQ(data.songName, "kept");
  EXPECT_FLOAT_EQ(data.delay, 2.5f);
  EXPECT_FLOAT_EQ(data.beatsPerMinute, 120.0f);
  EXPECT_EQ(data.denominator, 2);
  EXPECT_FLOAT_EQ(data.deltaTickPerQuarterNote, 480.0f);
  ASSERT_EQ(data.notesData.at(0).size(), 1u);
  const MidiNoteData& n = data.notesData.at(0)[0];
  EXPECT_FLOAT_EQ(n.timeAppear, 1.0f);
  EXPECT_FLOAT_EQ(n.duration, 0.5f);
  EXPECT_EQ(n.durationInTick, 480);
  EXPECT_EQ(n.tickAppear, 960);
  EXPECT_EQ(n.nodeID, 60);
  EXPECT_FLOAT_EQ(n.volume, 1.0f);
  EXPECT_FLOAT_EQ(MidiParser::SecondsPerTick(500000, 480), 0.5f / 480.0f);
}

// Tick 1920 is 4 quarters, so 2.0 s at the first tempo. Honouring the change at tick 960 would
// give 1.0 + 0.5 = 1.5 s instead.
TEST(MidiParserTest, OnlyTheFirstTempoTimesTheWholeFile) {
  MidiWriter w(480);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.Tempo(t0, 0, 500000);
  w.Tempo(t0, 960, 250000);
  w.Note(t1, 1920, 72, 10);
  const MidiData data = Parse(w.Bytes());
  EXPECT_FLOAT_EQ(data.notesData.at(1)[0].timeAppear, 2.0f);
  EXPECT_FLOAT_EQ(data.beatsPerMinute, 120.0f);
}

// The tempo of track 0 wins although it stands at tick 1000 and the other at tick 0. One quarter
// then lasts 1.0 s; the tempo of track 1 would give 0.25 s.
TEST(MidiParserTest, FirstTempoMeansFirstTrackFirstNotEarliestTick) {
  MidiWriter w(480);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.Tempo(t0, 1000, 1000000);
  w.Tempo(t1, 0, 250000);
  w.Note(t1, 480, 72, 10);
  const MidiData data = Parse(w.Bytes());
  EXPECT_FLOAT_EQ(data.notesData.at(1)[0].timeAppear, 1.0f);
  EXPECT_FLOAT_EQ(data.beatsPerMinute, 60.0f);
}

// The denominator is kept as a power of two: 3 means eighth notes. 500000 microseconds per quarter
// is 120 quarters a minute, and 120 * 8 / 4 = 240 eighths. Without a tempo event the default 120
// stays unscaled.
TEST(MidiParserTest, BeatsPerMinuteFollowTheTimeSignatureOnlyWhenATempoIsSet) {
  struct Case {
    bool withTempo;
    float bpm;
  };
  for (const Case c : {Case{true, 240.0f}, Case{false, 120.0f}}) {
    MidiWriter w(96);
    const int t = w.AddTrack();
    w.TimeSignature(t, 0, 6, 3);
    if (c.withTempo) w.Tempo(t, 0, 500000);
    w.TimeSignature(t, 10, 4, 2);  // later signatures are not read
    const MidiData data = Parse(w.Bytes());
    EXPECT_EQ(data.denominator, 3);
    EXPECT_FLOAT_EQ(data.beatsPerMinute, c.bpm) << c.withTempo;
  }
}

// Two to the power 200 is beyond the range of a float, so the result must become infinity.
// Computing it with an integer shift by 200 would be undefined in C++.
TEST(MidiParserTest, AbsurdTimeSignatureGivesInfiniteBeatsNotUndefinedBehaviour) {
  MidiWriter w(96);
  const int t = w.AddTrack();
  w.TimeSignature(t, 0, 4, 200);
  w.Tempo(t, 0, 500000);
  const MidiData data = Parse(w.Bytes());
  EXPECT_EQ(data.denominator, 200);
  EXPECT_TRUE(std::isinf(data.beatsPerMinute));
}

// The end at tick 150 closes the start at 100 (50 ticks), and the end at 300 closes the one at 0
// (300 ticks). Volume comes from the start's velocity, so it shows which start was paired.
TEST(MidiParserTest, OverlappingNotesOfOnePitchPairLatestStartWithEarliestEnd) {
  MidiWriter w(480);
  const int t = w.AddTrack();
  w.NoteOn(t, 0, 60, 50);
  w.NoteOn(t, 100, 60, 100);
  w.NoteOff(t, 150, 60, /*channel=*/5);  // channels do not matter
  w.NoteOff(t, 300, 60, 0, /*asZeroVelocityNoteOn=*/true);
  const MidiData data = Parse(w.Bytes());
  const auto& notes = data.notesData.at(0);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].tickAppear, 100);
  EXPECT_EQ(notes[0].durationInTick, 50);
  EXPECT_FLOAT_EQ(notes[0].volume, 100.0f / 127.0f);
  EXPECT_EQ(notes[1].tickAppear, 0);
  EXPECT_EQ(notes[1].durationInTick, 300);
  EXPECT_FLOAT_EQ(notes[1].volume, 50.0f / 127.0f);
}

TEST(MidiParserTest, NotesComeInTheOrderTheyEndAndUnmatchedEventsYieldNothing) {
  MidiWriter w(480);
  const int t = w.AddTrack();
  w.NoteOff(t, 0, 70);     // nothing to close
  w.Note(t, 0, 64, 1000);  // ends last
  w.Note(t, 10, 65, 20);   // ends first
  // The start has to be handled before the end at tick 40, or the note would be lost; it is kept
  // with length 0.
  w.Note(t, 40, 66, 0);    // on and off at one tick
  w.NoteOn(t, 50, 67);     // never closed
  const MidiData data = Parse(w.Bytes());
  const auto& notes = data.notesData.at(0);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].nodeID, 65);
  EXPECT_EQ(notes[1].nodeID, 66);
  EXPECT_FLOAT_EQ(notes[1].duration, 0.0f);
  EXPECT_EQ(notes[1].durationInTick, 0);
  EXPECT_EQ(notes[2].nodeID, 64);
}

// The tracks carry the same pitch, so only separate pending lists per track keep them from
// pairing. Both keys must still exist, since at() throws on a missing one.
TEST(MidiParserTest, PendingNotesDoNotCrossTracks) {
  MidiWriter w(480);
  const int t0 = w.AddTrack();
  const int t1 = w.AddTrack();
  w.NoteOn(t0, 0, 60);
  w.NoteOff(t1, 100, 60);
  const MidiData data = Parse(w.Bytes());
  EXPECT_TRUE(data.notesData.at(0).empty());
  EXPECT_TRUE(data.notesData.at(1).empty());
}

// A null track list means all tracks, while an empty list means none. Keys stay the file's track
// indices: choosing track 1 gives key 1, not 0.
TEST(MidiParserTest, TracksToParseChoosesTheKeys) {
  MidiWriter w(480);
  for (int i = 0; i < 3; ++i) w.Note(w.AddTrack(), 0, 60 + i, 10);
  const std::vector<int> only1 = {1};
  const MidiData one = Parse(w.Bytes(), &only1);
  ASSERT_EQ(one.notesData.size(), 1u);
  EXPECT_EQ(one.notesData.at(1)[0].nodeID, 61);
  EXPECT_EQ(Parse(w.Bytes()).notesData.size(), 3u);
  const std::vector<int> none = {};
  EXPECT_TRUE(Parse(w.Bytes(), &none).notesData.empty());
}

TEST(MidiParserTest, ReaderErrorsReachTheCaller) {
  MidiData data;
  std::string error;
  // A complete 14-byte header: length 6, format 1, one track, and a division of 0, which would
  // leave no ticks to divide a quarter note by.
  const std::vector<std::uint8_t> broken = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0};
  EXPECT_EQ(MidiParser::ParseNotesData(broken, data, nullptr, &error), -1);
  EXPECT_NE(error.find("division is 0"), std::string::npos) << error;
}

}  // namespace
