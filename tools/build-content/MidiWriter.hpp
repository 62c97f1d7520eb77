// Small Standard MIDI File writer (format 1) for the note files and the render scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MidiTrack {
 public:
  explicit MidiTrack(std::string name) : name_(std::move(name)) {}

  void Tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter);
  void TimeSignature(std::uint32_t tick, int numerator, int denominator);
  void Program(std::uint32_t tick, int channel, int program);
  void Controller(std::uint32_t tick, int channel, int controller, int value);
  // A note from `tick` lasting `length` ticks (a note-on and a note-off event).
  void Note(std::uint32_t tick, std::uint32_t length, int channel, int pitch, int velocity);

  // The track chunk: events ordered by tick; at one tick meta events first, then note-offs,
  // then the rest in the order they were added.
  std::vector<std::uint8_t> Chunk() const;

 private:
  struct Event {
    std::uint32_t tick;
    int rank;  // 0 meta, 1 note-off, 2 other channel events
    std::uint32_t order;
    std::vector<std::uint8_t> bytes;
  };
  void Add(std::uint32_t tick, int rank, std::vector<std::uint8_t> bytes);

  std::string name_;
  std::vector<Event> events_;
};

// The whole file: header chunk and the tracks in order.
std::vector<std::uint8_t> WriteMidiFile(int division, const std::vector<MidiTrack>& tracks);
