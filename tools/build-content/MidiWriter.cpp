// Small Standard MIDI File writer (format 1).
#include "tools/build-content/MidiWriter.hpp"

#include <algorithm>

namespace {

// Writes a MIDI variable-length quantity: seven bits per byte, highest group first, with the top
// bit set on every byte but the last. The loop collects groups lowest first and then empties the
// buffer backwards. 200 becomes 0x81 0x48, and 0 still gives one byte. Five bytes hold any 32-bit
// value.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
  while (n) out.push_back(buf[--n]);
}

// MIDI files store integers high byte first, whatever the host's byte order.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::uint8_t Byte(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

// The running event count is stored as the order, which settles ties between events of equal tick
// and rank.
void MidiTrack::Add(std::uint32_t tick, int rank, std::vector<std::uint8_t> bytes) {
  events_.push_back({tick, rank, static_cast<std::uint32_t>(events_.size()), std::move(bytes)});
}

void MidiTrack::Tempo(std::uint32_t tick, std::uint32_t mpqn) {
  Add(tick, 0, {0xFF, 0x51, 0x03, Byte(mpqn >> 16), Byte(mpqn >> 8), Byte(mpqn)});
}

void MidiTrack::TimeSignature(std::uint32_t tick, int numerator, int denominator) {
  // The format stores the denominator as a power of two, so 8 is written as 3. The denominator
  // must itself be a power of two.
  int exponent = 0;
  while ((1 << exponent) < denominator) ++exponent;
  Add(tick, 0, {0xFF, 0x58, 0x04, Byte(numerator), Byte(exponent), 24, 8});
}

// Shares rank 2 with note-ons, so at the same tick it must be added before the notes it should
// affect.
void MidiTrack::Program(std::uint32_t tick, int channel, int program) {
  Add(tick, 2, {Byte(0xC0 | channel), Byte(program)});
}

void MidiTrack::Controller(std::uint32_t tick, int channel, int controller, int value) {
  Add(tick, 2, {Byte(0xB0 | channel), Byte(controller), Byte(value)});
}

void MidiTrack::Note(std::uint32_t tick, std::uint32_t length, int channel, int pitch,
                     int velocity) {
  // A note-on with velocity 0 counts as a note-off in MIDI, hence the lower limit of 1.
  Add(tick, 2, {Byte(0x90 | channel), Byte(pitch), Byte(std::clamp(velocity, 1, 127))});
  // Rank 1 puts this ahead of note-ons at the same tick, so a repeated pitch is released before it
  // sounds again. For the same reason, length must be at least 1.
  Add(tick + length, 1, {Byte(0x80 | channel), Byte(pitch), 0});
}

std::vector<std::uint8_t> MidiTrack::Chunk() const {
  std::vector<Event> sorted = events_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.order < b.order;
  });
  std::vector<std::uint8_t> body;
  // Track name first.
  body.push_back(0);
  body.push_back(0xFF);
  body.push_back(0x03);
  PutVarLen(body, static_cast<std::uint32_t>(name_.size()));
  body.insert(body.end(), name_.begin(), name_.end());
  std::uint32_t last = 0;
  for (const Event& e : sorted) {
    // Events carry delta times. The sort guarantees that e.tick is not below last, so the unsigned
    // subtraction cannot wrap.
    PutVarLen(body, e.tick - last);
    last = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end-of-track event, which every chunk must have, follows the last event with no delay.
  body.push_back(0);
  body.push_back(0xFF);
  body.push_back(0x2F);
  body.push_back(0x00);
  std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
  // The chunk length counts the body alone, without the eight bytes of tag and length, so the body
  // has to be finished first.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> WriteMidiFile(int division, const std::vector<MidiTrack>& tracks) {
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
  // The header holds six bytes: format 1, the track count and the ticks per quarter note, two
  // bytes each.
  Put32(out, 6);
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(tracks.size()));
  Put16(out, static_cast<std::uint32_t>(division));
  for (const MidiTrack& t : tracks) {
    std::vector<std::uint8_t> chunk = t.Chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}
