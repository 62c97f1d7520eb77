// Standard MIDI File reader: tracks of timed events, the event queries and the tempo state.
#pragma once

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

struct MidiEvent {
  std::uint64_t absoluteTick = 0;  // from the start of its track
  MidiEventKind kind = MidiEventKind::Channel;
  // Channel events: the message kind and channel. A note-on with velocity 0 is a NoteOff.
  MidiChannelKind channelKind = MidiChannelKind::NoteOff;
  std::uint8_t channel = 0;
  std::uint8_t data1 = 0;  // note number for notes
  std::uint8_t data2 = 0;  // velocity for notes
  // Meta events.
  MidiMetaKind metaKind = MidiMetaKind::SetTempo;
  std::uint32_t microsecondsPerQuarterNote = 0;  // Set Tempo
  std::array<std::uint8_t, 4> timeSignature{};   // numerator, denominator exponent, clocks, 32nds
  std::uint16_t track = 0;                       // index of the track it came from

  bool IsChannelEvent() const { return kind == MidiEventKind::Channel; }
  bool IsNoteOn() const { return IsChannelEvent() && channelKind == MidiChannelKind::NoteOn; }
  bool IsNoteOff() const { return IsChannelEvent() && channelKind == MidiChannelKind::NoteOff; }
  bool IsMeta(MidiMetaKind meta) const { return kind == MidiEventKind::Meta && metaKind == meta; }
};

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

  // Reads a whole file. Malformed input gives an error text, never a partial file.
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

  MidiTempo tempo;

 private:
  int format_ = 0;
  int division_ = 0;
  std::vector<std::vector<MidiEvent>> tracks_;
};

struct MidiFile::ReadResult {
  std::optional<MidiFile> file;
  std::string error;  // set when file is empty
  explicit operator bool() const { return file.has_value(); }
};
