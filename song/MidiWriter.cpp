// Standard MIDI File writing: header, tracks with delta times, optional running status.
#include "song/MidiWriter.hpp"

#include <algorithm>

namespace {

// Builds a Standard MIDI File in memory. Each event is encoded to its final bytes when added and
// kept with its absolute tick in its track's list; the typed calls all end in Raw, and a track
// must be made by AddTrack first. Bytes then sorts a copy of each list, turns ticks into deltas
// and puts the chunk headers in front. Multi-byte numbers go out high byte first.
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void AppendU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

MidiWriter::MidiWriter(int division, int format) : division_(division), format_(format) {}

int MidiWriter::AddTrack() {
  tracks_.emplace_back();
  return static_cast<int>(tracks_.size()) - 1;
}

void MidiWriter::Raw(int track, std::uint64_t tick, std::vector<std::uint8_t> bytes) {
  // at() throws std::out_of_range for an index AddTrack did not return; a negative one turns into
  // a huge size_t and throws too.
  tracks_.at(static_cast<std::size_t>(track)).push_back({tick, nextOrder_++, std::move(bytes)});
}

void MidiWriter::NoteOn(int track, std::uint64_t tick, int note, int velocity, int channel) {
  // The masks keep data bytes below 0x80, so a reader cannot take one for a status byte; channel
  // 16 wraps to 0.
  Raw(track, tick,
      {static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), static_cast<std::uint8_t>(note & 0x7F),
       static_cast<std::uint8_t>(velocity & 0x7F)});
}

void MidiWriter::NoteOff(int track, std::uint64_t tick, int note, int channel,
                         bool asZeroVelocityNoteOn) {
  // The 0x90 form shares its status with note-ons, so running status can drop more bytes.
  const std::uint8_t status = asZeroVelocityNoteOn ? 0x90 : 0x80;
  Raw(track, tick,
      {static_cast<std::uint8_t>(status | (channel & 0x0F)), static_cast<std::uint8_t>(note & 0x7F),
       std::uint8_t{0}});
}

void MidiWriter::Note(int track, std::uint64_t tick, int note, std::uint64_t length, int velocity,
                      int channel) {
  NoteOn(track, tick, note, velocity, channel);
  // Added after the note-on, so a note of length 0 still starts before it ends.
  NoteOff(track, tick + length, note, channel);
}

void MidiWriter::Tempo(int track, std::uint64_t tick, std::uint32_t mpqn) {
  // The tempo is a 24-bit value: 500000 is written as 07 A1 20, and bits above 23 are dropped.
  Raw(track, tick,
      {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(mpqn >> 16),
       static_cast<std::uint8_t>(mpqn >> 8), static_cast<std::uint8_t>(mpqn)});
}

void MidiWriter::TimeSignature(int track, std::uint64_t tick, int numerator,
                               int denominatorExponent) {
  Raw(track, tick,
      {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator),
       static_cast<std::uint8_t>(denominatorExponent), 24, 8});
}

void MidiWriter::AppendVlq(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Five groups of 7 bits are enough for 32 bits.
  std::uint8_t buffer[5];
  int n = 0;
  // Groups are collected lowest first and written in reverse, with the top bit set on all but the
  // last byte out: 480 = 3 * 128 + 96 gives 83 60.
  buffer[n++] = static_cast<std::uint8_t>(value & 0x7F);
  while ((value >>= 7) != 0) buffer[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
  while (n > 0) out.push_back(buffer[--n]);
}

std::vector<std::uint8_t> MidiWriter::Bytes(bool runningStatus) const {
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
  AppendU32(out, 6);
  AppendU16(out, static_cast<std::uint32_t>(format_));
  AppendU16(out, static_cast<std::uint32_t>(tracks_.size()));
  AppendU16(out, static_cast<std::uint32_t>(division_));
  for (const auto& track : tracks_) {
    std::vector<Event> events = track;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<std::uint8_t> body;
    std::uint64_t tick = 0;
    std::uint8_t status = 0;
    for (const Event& e : events) {
      // Ticks 0, 480, 480 become deltas 0, 480, 0.
      AppendVlq(body, static_cast<std::uint32_t>(e.tick - tick));
      tick = e.tick;
      std::size_t skip = 0;
      // Only channel messages can shed their status byte. `status` starts at 0, which none of them
      // equals, so a track's first one is written whole.
      if (!e.bytes.empty() && e.bytes[0] >= 0x80 && e.bytes[0] < 0xF0) {
        if (runningStatus && e.bytes[0] == status) skip = 1;
        status = e.bytes[0];
      }
      body.insert(body.end(), e.bytes.begin() + static_cast<std::ptrdiff_t>(skip), e.bytes.end());
    }
    // End-of-track event at delta 0, written for an empty track too.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    AppendU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
