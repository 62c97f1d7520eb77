// Standard MIDI File reading: chunks, variable-length values, running status, meta events.
#include "song/MidiFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads big-endian values from a bounded span; every read is checked against the end.
class ByteReader {
 public:
  // The bytes are borrowed and must outlive the reader. No read moves pos_ past size_, so the
  // subtraction in Remaining cannot wrap around.
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }

  bool U8(std::uint8_t& out) {
    if (Remaining() < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool U16(std::uint16_t& out) {
    if (Remaining() < 2) return false;
    // The high byte comes first: 0x01 0xE0 gives 480.
    out = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    out = (static_cast<std::uint32_t>(data_[pos_]) << 24) |
          (static_cast<std::uint32_t>(data_[pos_ + 1]) << 16) |
          (static_cast<std::uint32_t>(data_[pos_ + 2]) << 8) |
          static_cast<std::uint32_t>(data_[pos_ + 3]);
    pos_ += 4;
    return true;
  }
  // Gives a pointer into the input without copying, or null with the position unmoved when too few
  // bytes remain. A count of 0 succeeds even at the end, so empty payloads are accepted.
  const std::uint8_t* Take(std::size_t count) {
    if (Remaining() < count) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

enum class VlqStatus { Ok, Truncated, TooLong };

// A variable-length value: at most 4 bytes of 7 bits each.
VlqStatus ReadVlq(ByteReader& in, std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t byte = 0;
    if (!in.U8(byte)) return VlqStatus::Truncated;
    // The low 7 bits are appended and the top bit says whether more follow. 0x83 0x60 gives 3 *
    // 128 + 96 = 480.
    out = (out << 7) | (byte & 0x7Fu);
    if ((byte & 0x80u) == 0) return VlqStatus::Ok;
  }
  // The fourth byte still announced another one. Stopping here limits values to 28 bits.
  return VlqStatus::TooLong;
}

// Shows the low 8 bits only, as two digits: 248 becomes 0xF8.
std::string Hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  s += digits[(value >> 4) & 0xF];
  s += digits[value & 0xF];
  return s;
}

// What reading the tracks carries from one track to the next.
struct ReadState {
  bool tempoSeen = false;  // the first Set Tempo (first track first) is behind us
  std::vector<std::string>* warnings = nullptr;
  std::size_t ignored = 0;
  void Ignore(std::string text) {
    // Counted even when the list is full, so the total stays exact while the warnings stay
    // bounded.
    ++ignored;
    if (warnings->size() < MidiFile::ReadResult::kMaxWarnings) warnings->push_back(std::move(text));
  }
};

// Parses one MTrk chunk's bytes into events. Empty string on success.
std::string ReadTrack(const std::uint8_t* data, std::size_t size, std::uint16_t trackIndex,
                      std::vector<MidiEvent>& events, ReadState& state) {
  // Each turn of the loop below reads one delta time and one event. Kept events are appended in
  // file order with absolute ticks; a returned text makes Read reject the whole file.
  ByteReader in(data, size);
  const std::string where = "track " + std::to_string(trackIndex) + ": ";
  auto at = [&](std::size_t offset) {
    return " (byte " + std::to_string(offset) + " of the track)";
  };
  // 64 bits, because a delta can reach 2^28 - 1 and 17 of those already exceed 32 bits.
  std::uint64_t tick = 0;
  // Starts at 0 for every track, so a track cannot lean on the last status of the one before.
  std::uint8_t runningStatus = 0;
  // Every event takes at least 2 bytes, so this never regrows (regrowth copies every event);
  // the part of it that stays unused is never touched and costs no memory.
  events.reserve(size / 2 + 1);
  while (!in.AtEnd()) {
    const std::size_t eventStart = in.Position();
    std::uint32_t delta = 0;
    switch (ReadVlq(in, delta)) {
      case VlqStatus::Ok:
        break;
      case VlqStatus::Truncated:
        return where + "the track ends inside a delta time" + at(eventStart);
      case VlqStatus::TooLong:
        return where + "a delta time is longer than 4 bytes" + at(eventStart);
    }
    // Added before the event is looked at, so events that are skipped still move time forward.
    tick += delta;

    std::uint8_t status = 0;
    if (!in.U8(status)) return where + "the track ends after a delta time" + at(eventStart);
    std::uint8_t first = 0;
    bool haveFirst = false;
    if (status < 0x80) {
      // Running status: the byte is the first data byte of a repeat of the last channel message.
      // Meta and sysex events in between do not cancel it; some writers rely on that.
      if (runningStatus == 0) {
        return where + "a data byte " + Hex(status) + " comes without a status byte" +
               at(in.Position() - 1);
      }
      // The byte already read is data, so it is kept and the remembered status takes its place.
      // After 0x90 0x3C 0x40, the bytes 0x00 0x3E 0x40 mean delta 0 and another note-on, with 0x3E
      // as its pitch.
      first = status;
      haveFirst = true;
      status = runningStatus;
    }

    if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!in.U8(type)) return where + "the track ends inside a meta event" + at(eventStart);
      const VlqStatus lengthStatus = ReadVlq(in, length);
      if (lengthStatus == VlqStatus::TooLong) {
        return where + "a meta event length is longer than 4 bytes" + at(eventStart);
      }
      // A length that is itself cut off also ends up as null, so both cases share the error below.
      const std::uint8_t* payload = lengthStatus == VlqStatus::Ok ? in.Take(length) : nullptr;
      if (payload == nullptr) {
        return where + "a meta event runs past the end of the track" + at(eventStart);
      }
      // A track that simply stops after a complete event, without this marker, is accepted too.
      if (type == 0x2F) break;  // end of track: anything after it in the chunk is ignored
      if (type == static_cast<std::uint8_t>(MidiMetaKind::SetTempo)) {
        // Only the first tempo times the notes: a broken first one is an error, a broken later
        // one changes nothing and is left out.
        const std::uint32_t mpqn = length < 3 ? 0
                                              : (static_cast<std::uint32_t>(payload[0]) << 16) |
                                                    (static_cast<std::uint32_t>(payload[1]) << 8) |
                                                    payload[2];
        // The bytes 0x07 0xA1 0x20 give 500000. Fewer than 3 bytes give 0 without reading beyond
        // the payload. The first tempo may carry extra bytes, which are not used; a later one must
        // have exactly 3.
        if (!state.tempoSeen) {
          if (length < 3) {
            return where + "a Set Tempo event has fewer than 3 bytes" + at(eventStart);
          }
          if (mpqn == 0) {
            return where + "a Set Tempo event gives 0 microseconds per quarter note" +
                   at(eventStart);
          }
        } else if (length != 3 || mpqn == 0) {
          state.Ignore(where + "a later Set Tempo event of " + std::to_string(length) +
                       " bytes giving " + std::to_string(mpqn) +
                       " microseconds per quarter note is ignored" + at(eventStart));
          continue;
        }
        // The flag lives in the shared state, so a tempo in the first track makes those of all
        // further tracks later ones.
        state.tempoSeen = true;
        MidiEvent& e = events.emplace_back();
        e.absoluteTick = tick;
        e.kind = MidiEventKind::Meta;
        e.metaKind = MidiMetaKind::SetTempo;
        e.track = trackIndex;
        e.microsecondsPerQuarterNote = mpqn;
      } else if (type == static_cast<std::uint8_t>(MidiMetaKind::TimeSignature)) {
        if (length < 4) {
          state.Ignore(where + "a Time Signature event of " + std::to_string(length) +
                       " bytes is ignored" + at(eventStart));
          continue;
        }
        MidiEvent& e = events.emplace_back();
        e.absoluteTick = tick;
        e.kind = MidiEventKind::Meta;
        e.metaKind = MidiMetaKind::TimeSignature;
        e.track = trackIndex;
        // The four bytes are stored undecoded; a longer payload is accepted and its rest dropped.
        std::memcpy(e.timeSignature.data(), payload, 4);
      }
      // Other meta types produce no event. Their payload has been taken already, so the next delta
      // time is read from the right place.
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      const VlqStatus lengthStatus = ReadVlq(in, length);
      if (lengthStatus == VlqStatus::TooLong) {
        return where + "a system exclusive length is longer than 4 bytes" + at(eventStart);
      }
      // Only the length matters here: the content is stepped over and not kept.
      if (lengthStatus != VlqStatus::Ok || in.Take(length) == nullptr) {
        return where + "a system exclusive event runs past the end of the track" + at(eventStart);
      }
      continue;
    }
    // 0xF0, 0xF7 and 0xFF are dealt with above, so this catches the other system messages, which
    // have no length to skip by.
    if (status >= 0xF0) {
      return where + "status byte " + Hex(status) + " is not allowed in a MIDI file" +
             at(eventStart);
    }

    // Only values from 0x80 to 0xEF get here, which is why 0 can stand for no status yet.
    runningStatus = status;
    // The high half is the message kind and the low half the channel: 0x93 is a note-on on channel
    // 3, counted from 0.
    const auto kind = static_cast<MidiChannelKind>(status >> 4);
    const bool oneDataByte =
        kind == MidiChannelKind::ProgramChange || kind == MidiChannelKind::ChannelPressure;
    std::uint8_t second = 0;
    if (!haveFirst && !in.U8(first)) {
      return where + "the track ends inside a channel message" + at(eventStart);
    }
    // One-byte messages leave `second` at 0, which also passes the range check below.
    if (!oneDataByte && !in.U8(second)) {
      return where + "the track ends inside a channel message" + at(eventStart);
    }
    // A set top bit marks a status byte, so such a value means the message is incomplete. The
    // check also keeps note pitches within 0 to 127, which CombinedNoteTrack relies on.
    if (first >= 0x80 || second >= 0x80) {
      return where + "a channel message has a data byte above 127" + at(eventStart);
    }
    // Filled in place: building a temporary and copying it costs more than the parsing.
    MidiEvent& e = events.emplace_back();
    e.absoluteTick = tick;
    e.kind = MidiEventKind::Channel;
    // By MIDI convention a note-on with velocity 0 ends the note, so users of the events need to
    // look for NoteOff only. runningStatus keeps the original note-on, so a repeat with a higher
    // velocity starts a note again.
    e.channelKind =
        kind == MidiChannelKind::NoteOn && second == 0 ? MidiChannelKind::NoteOff : kind;
    e.channel = status & 0x0F;
    e.data1 = first;
    e.data2 = second;
    e.track = trackIndex;
  }
  return {};
}

}  // namespace

void MidiTempo::SetMicrosecondsPerQuarterNote(std::uint32_t mpqn) {
  // Zero would divide by zero below; the previous tempo is kept instead.
  if (mpqn == 0) return;
  mpqn_ = mpqn;
  // Whole-number division drops the fraction before scaling: 450000 gives 133, not 133.33. With an
  // exponent of 2 the factor is 4 * 0.25 = 1, so 500000 gives 120 bpm; an exponent of 3 doubles
  // that.
  const std::uint32_t q = 60000000u / mpqn;
  bpm_ = std::round(std::pow(2.0, exponent_) * 0.25 * static_cast<double>(q));
}

MidiFile::ReadResult MidiFile::Read(std::span<const std::uint8_t> bytes) {
  ReadResult result;
  auto fail = [&](std::string text) {
    result.error = "Invalid MIDI file: " + std::move(text);
    // Warnings gathered so far leave together with the error, and no file is set.
    return std::move(result);
  };
  if (bytes.size() > kMaxFileBytes) {
    return fail("the file is " + std::to_string(bytes.size()) + " bytes; a note file may have " +
                std::to_string(kMaxFileBytes) + " bytes (16 MB) at most");
  }
  ByteReader in(bytes.data(), bytes.size());
  ReadState state;
  state.warnings = &result.warnings;

  const std::uint8_t* id = in.Take(4);
  if (id == nullptr || std::memcmp(id, "MThd", 4) != 0) return fail("no MThd header");
  std::uint32_t headerLength = 0;
  if (!in.U32(headerLength)) return fail("the header is cut short");
  if (headerLength < 6) return fail("the header is shorter than 6 bytes");
  // Takes the full declared length, so a header longer than 6 bytes is accepted and its extra
  // bytes are skipped.
  const std::uint8_t* header = in.Take(headerLength);
  if (header == nullptr) return fail("the header length runs past the end of the file");
  const int format = (header[0] << 8) | header[1];
  const int declaredTracks = (header[2] << 8) | header[3];
  const int division = (header[4] << 8) | header[5];
  // Format 2 holds independent patterns; they are read as their tracks in file order.
  if (format > 2) return fail("format " + std::to_string(format) + " is not supported");
  // The top bit selects time-code division; without it the value is ticks per quarter note.
  if ((division & 0x8000) != 0) return fail("time-code (SMPTE) division is not supported");
  if (division == 0) return fail("the division is 0 ticks per quarter note");
  if (format == 0 && declaredTracks != 1) {
    return fail("a format 0 file must have 1 track, the header says " +
                std::to_string(declaredTracks));
  }

  MidiFile file;
  file.format_ = format;
  file.division_ = division;
  // The declared count can be as high as 65535 whatever the file's size. A chunk takes at least 8
  // bytes, so an 800-byte file reserves room for 100 tracks at most.
  file.tracks_.reserve(std::min<std::size_t>(declaredTracks, bytes.size() / 8));
  while (!in.AtEnd()) {
    if (in.Remaining() < 8) {
      // A few stray bytes after the last track are padding some writers leave behind.
      if (static_cast<int>(file.tracks_.size()) >= declaredTracks) break;
      return fail("a chunk header is cut short at byte " + std::to_string(in.Position()));
    }
    const std::size_t chunkStart = in.Position();
    const std::uint8_t* type = in.Take(4);
    std::uint32_t length = 0;
    // The result needs no check, since at least 8 bytes were left before the chunk type was taken.
    in.U32(length);
    const std::uint8_t* body = in.Take(length);
    if (body == nullptr) {
      // The failed Take did not move the position, so Remaining is what follows the chunk header.
      return fail("the chunk at byte " + std::to_string(chunkStart) + " says " +
                  std::to_string(length) + " bytes but only " + std::to_string(in.Remaining()) +
                  " remain");
    }
    if (std::memcmp(type, "MTrk", 4) != 0) continue;  // unknown chunks are skipped
    // Tracks beyond the declared count are skipped unparsed, though their length has still been
    // checked.
    if (static_cast<int>(file.tracks_.size()) >= declaredTracks) continue;
    std::vector<MidiEvent> events;
    std::string error =
        ReadTrack(body, length, static_cast<std::uint16_t>(file.tracks_.size()), events, state);
    if (!error.empty()) return fail(std::move(error));
    file.tracks_.push_back(std::move(events));
  }
  // Surplus tracks are tolerated but missing ones are not.
  if (static_cast<int>(file.tracks_.size()) < declaredTracks) {
    return fail("the header declares " + std::to_string(declaredTracks) +
                " tracks but the file holds " + std::to_string(file.tracks_.size()));
  }
  result.file = std::move(file);
  result.ignoredEvents = state.ignored;
  return result;
}

std::size_t MidiFile::EventCount() const {
  std::size_t n = 0;
  for (const auto& t : tracks_) n += t.size();
  return n;
}

// Copies the matches track by track, so the result is in time order within a track but not across
// tracks.
std::vector<MidiEvent> MidiFile::EventsOfKind(MidiChannelKind kind) const {
  std::vector<MidiEvent> out;
  for (const auto& t : tracks_) {
    for (const MidiEvent& e : t) {
      if (e.IsChannelEvent() && e.channelKind == kind) out.push_back(e);
    }
  }
  return out;
}

std::vector<MidiEvent> MidiFile::EventsOfKind(MidiMetaKind kind) const {
  std::vector<MidiEvent> out;
  for (const auto& t : tracks_) {
    for (const MidiEvent& e : t) {
      if (e.IsMeta(kind)) out.push_back(e);
    }
  }
  return out;
}

namespace {

// Counts the matches first so the later push_backs never reallocate. It returns an empty vector
// with room only, and the caller must visit with the same `keep` for the count to fit.
template <class Keep>
std::vector<MidiEvent> Reserved(const std::vector<std::vector<MidiEvent>>& tracks,
                                const Keep& keep) {
  std::size_t count = 0;
  for (const auto& t : tracks)
    count += static_cast<std::size_t>(std::count_if(t.begin(), t.end(), keep));
  std::vector<MidiEvent> out;
  out.reserve(count);
  return out;
}

}  // namespace

std::vector<MidiEvent> MidiFile::CombinedTrack() const {
  auto all = [](const MidiEvent&) { return true; };
  std::vector<MidiEvent> out = Reserved(tracks_, all);
  VisitMerged(all, [&](const MidiEvent& e) { out.push_back(e); });
  return out;
}

std::vector<MidiEvent> MidiFile::CombinedNoteTrack() const {
  // All 128 bits are set, so every pitch passes.
  return CombinedNoteTrack(std::bitset<128>().set());
}

std::vector<MidiEvent> MidiFile::CombinedNoteTrack(const std::bitset<128>& pitches) const {
  // IsNote is tested first, so data1 is used as a pitch only for notes. bitset::test would throw
  // for an index above 127.
  auto keep = [&](const MidiEvent& e) { return e.IsNote() && pitches.test(e.data1); };
  std::vector<MidiEvent> out = Reserved(tracks_, keep);
  VisitMerged(keep, [&](const MidiEvent& e) { out.push_back(e); });
  return out;
}
