// Turns a MIDI file into timed notes per track, with one tempo for the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "song/MidiFile.hpp"
#include "song/Types.hpp"

class MidiParser {
 public:
  // Fills levelData (but not its songName and delay) from the file's bytes, reading only the
  // listed tracks when tracksToParse is given. Returns 0; when the reader rejects the file,
  // returns -1 with the reader's error in *error, and levelData must not be used.
  static int ParseNotesData(std::span<const std::uint8_t> midiData, MidiData& levelData,
                            const std::vector<int>* tracksToParse = nullptr,
                            std::string* error = nullptr);
  // The same on a file already read.
  static int ParseNotesData(const MidiFile& file, MidiData& levelData,
                            const std::vector<int>* tracksToParse = nullptr);

  // Seconds per tick in single precision: (tempo / 1,000,000) / division.
  static float SecondsPerTick(std::uint32_t microsecondsPerQuarterNote, int division);
  // A note from the note-on that starts it and the note-off that ends it.
  static MidiNoteData MakeNote(const MidiEvent& on, const MidiEvent& off, float secondsPerTick);
};
