// Standard MIDI File reader: tracks of timed events, the event queries and the tempo state.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class MidiEventKind : std::uint8_t { Channel, Meta };

// Channel message kinds by their status nibble.
enum class MidiChannelKind : std::uint8_t {
  NoteOff = 0x8,
  NoteOn = 0x9,
  PolyPressure = 0xA,
  Controller = 0xB,
  ProgramChange = 0xC,
  ChannelPressure = 0xD,
  PitchBend = 0xE,
};

// The meta events the game reads; all others are skipped while reading.
enum class MidiMetaKind : std::uint8_t {
  SetTempo = 0x51,
  TimeSignature = 0x58,
};

// 24 bytes: a note file holds millions of these, so the meta payloads share one slot.
struct MidiEvent {
  std::uint64_t absoluteTick = 0;  // from the start of its track
  union {
    std::uint32_t microsecondsPerQuarterNote = 0;  // Set Tempo
    std::array<std::uint8_t, 4> timeSignature;     // numerator, denominator exponent, clocks, 32nds
  };
  std::uint16_t track = 0;  // index of the track it came from
  MidiEventKind kind = MidiEventKind::Channel;
  // Channel events: the message kind and channel. A note-on with velocity 0 is a NoteOff.
  MidiChannelKind channelKind = MidiChannelKind::NoteOff;
  std::uint8_t channel = 0;
  std::uint8_t data1 = 0;  // note number for notes
  std::uint8_t data2 = 0;  // velocity for notes
  MidiMetaKind metaKind = MidiMetaKind::SetTempo;

  bool IsChannelEvent() const { return kind == MidiEventKind::Channel; }
  bool IsNoteOn() const { return IsChannelEvent() && channelKind == MidiChannelKind::NoteOn; }
  bool IsNoteOff() const { return IsChannelEvent() && channelKind == MidiChannelKind::NoteOff; }
  bool IsMeta(MidiMetaKind meta) const { return kind == MidiEventKind::Meta && metaKind == meta; }
  bool IsNote() const { return IsNoteOn() || IsNoteOff(); }
};
static_assert(sizeof(MidiEvent) <= 24, "MidiEvent grew: every event of a note file pays for it");

// Tempo as the file reader tracks it: one tempo and one time signature for the whole file.
class MidiTempo {
 public:
  std::uint32_t MicrosecondsPerQuarterNote() const { return mpqn_; }
  int DenominatorExponent() const { return exponent_; }
  double BeatsPerMinute() const { return bpm_; }

  // Sets the tempo and recomputes beats per minute with the current time signature.
  // A tempo of 0 is refused (the reader never delivers one).
  void SetMicrosecondsPerQuarterNote(std::uint32_t mpqn);
  // Stores the time signature's denominator exponent; beats per minute change only with the
  // next tempo.
  void SetDenominatorExponent(int exponent) { exponent_ = exponent; }

 private:
  std::uint32_t mpqn_ = 500000;
  int exponent_ = 2;
  double bpm_ = 120.0;
};

class MidiFile {
 public:
  struct ReadResult;

  // Note files above this size are refused before anything is read.
  static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

  // Reads a whole file. Malformed input gives an error text, never a partial file. Events
  // that nothing could use (a later Set Tempo of 0 or of a length other than 3, a Time
  // Signature of fewer than 4 bytes) are left out and named in the result's warnings. Format
  // 2 files are read as their tracks in file order, like format 1.
  static ReadResult Read(std::span<const std::uint8_t> bytes);

  int Format() const { return format_; }
  // Ticks per quarter note (always positive).
  int Division() const { return division_; }
  // Events of each track in file order.
  const std::vector<std::vector<MidiEvent>>& Tracks() const { return tracks_; }
  std::size_t EventCount() const;

  // All channel events of a kind: tracks in file order, events in file order within a track.
  std::vector<MidiEvent> EventsOfKind(MidiChannelKind kind) const;
  // All meta events of a kind, in the same order.
  std::vector<MidiEvent> EventsOfKind(MidiMetaKind kind) const;
  // Every event of every track ordered by absolute tick; equal ticks keep track order, then
  // file order.
  std::vector<MidiEvent> CombinedTrack() const;
  // Like CombinedTrack, but only note-on and note-off events (what the tile generator walks).
  std::vector<MidiEvent> CombinedNoteTrack() const;
  // The same for the note numbers set in `pitches` only.
  std::vector<MidiEvent> CombinedNoteTrack(const std::bitset<128>& pitches) const;
  // Calls visit(event) for the note events of `pitches` in combined-track order, straight from
  // the tracks: no copy of any event. The events stay valid as long as the file.
  template <class Visit>
  void VisitCombinedNotes(const std::bitset<128>& pitches, Visit&& visit) const {
    VisitMerged([&](const MidiEvent& e) { return e.IsNote() && pitches.test(e.data1); }, visit);
  }

  MidiTempo tempo;

 private:
  // The events that `keep` accepts, merged by tick (ties: lower track, then file order).
  template <class Keep, class Visit>
  void VisitMerged(const Keep& keep, Visit&& visit) const;

  int format_ = 0;
  int division_ = 0;
  std::vector<std::vector<MidiEvent>> tracks_;
};

struct MidiFile::ReadResult {
  std::optional<MidiFile> file;
  std::string error;                  // set when file is empty
  std::vector<std::string> warnings;  // events left out (at most kMaxWarnings texts)
  std::size_t ignoredEvents = 0;      // all of them, also beyond the texts
  static constexpr std::size_t kMaxWarnings = 8;
  explicit operator bool() const { return file.has_value(); }
};

template <class Keep, class Visit>
void MidiFile::VisitMerged(const Keep& keep, Visit&& visit) const {
  // One cursor per track on its next kept event; the smallest (tick, track) goes next. Most
  // files have one track of notes, which is walked as it is.
  struct Cursor {
    std::uint64_t tick;
    std::size_t track;
    std::size_t index;
  };
  auto advance = [&](std::size_t track, std::size_t index) {
    const std::vector<MidiEvent>& events = tracks_[track];
    while (index < events.size() && !keep(events[index])) ++index;
    return index;
  };
  std::vector<Cursor> heap;
  for (std::size_t t = 0; t < tracks_.size(); ++t) {
    const std::size_t i = advance(t, 0);
    if (i < tracks_[t].size()) heap.push_back({tracks_[t][i].absoluteTick, t, i});
  }
  if (heap.size() == 1) {
    const std::vector<MidiEvent>& events = tracks_[heap.front().track];
    for (std::size_t i = heap.front().index; i < events.size(); ++i) {
      if (keep(events[i])) visit(events[i]);
    }
    return;
  }
  auto later = [](const Cursor& a, const Cursor& b) {
    return a.tick != b.tick ? a.tick > b.tick : a.track > b.track;
  };
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Cursor& c = heap.back();
    visit(tracks_[c.track][c.index]);
    c.index = advance(c.track, c.index + 1);
    if (c.index < tracks_[c.track].size()) {
      c.tick = tracks_[c.track][c.index].absoluteTick;
      std::push_heap(heap.begin(), heap.end(), later);
    } else {
      heap.pop_back();
    }
  }
}
