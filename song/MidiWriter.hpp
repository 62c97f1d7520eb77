// Writes Standard MIDI Files: for content tools, test fixtures and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

class MidiWriter {
 public:
  explicit MidiWriter(int division = 480, int format = 1);

  // Adds an empty track and returns its index.
  int AddTrack();
  // A note-on at `tick` and its note-off `length` ticks later.
  void Note(int track, std::uint64_t tick, int note, std::uint64_t length, int velocity = 100,
            int channel = 0);
  void NoteOn(int track, std::uint64_t tick, int note, int velocity = 100, int channel = 0);
  // A note-off; with `asZeroVelocityNoteOn` written as a note-on of velocity 0.
  void NoteOff(int track, std::uint64_t tick, int note, int channel = 0,
               bool asZeroVelocityNoteOn = false);
  void Tempo(int track, std::uint64_t tick, std::uint32_t microsecondsPerQuarterNote);
  void TimeSignature(int track, std::uint64_t tick, int numerator, int denominatorExponent);
  // Any event bytes after the delta time (status byte included).
  void Raw(int track, std::uint64_t tick, std::vector<std::uint8_t> bytes);

  // The file. Events of a track are written in tick order (equal ticks in the order added);
  // with `runningStatus` repeated channel status bytes are left out.
  std::vector<std::uint8_t> Bytes(bool runningStatus = true) const;

  // A variable-length value as the file format writes it.
  static void AppendVlq(std::vector<std::uint8_t>& out, std::uint32_t value);

 private:
  struct Event {
    std::uint64_t tick;
    std::uint64_t order;
    std::vector<std::uint8_t> bytes;
  };
  int division_;
  int format_;
  std::uint64_t nextOrder_ = 0;
  std::vector<std::vector<Event>> tracks_;
};
