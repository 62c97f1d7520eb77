// Makes a level's five bands from any MIDI file: tells a band note file from plain music, picks
// the melody and hands the music to the band rules, timed with the file's whole tempo map.
#pragma once

#include <cstdint>
#include <vector>

#include "song/BandArranger.hpp"
#include "song/MidiFile.hpp"

class MidiArranger {
 public:
  // A band note file (what the content tool writes) holds notes only inside the five band
  // ranges; any note outside them means the file is music to be arranged. A file without
  // notes counts as banded: there is nothing to arrange.
  static bool IsBanded(const MidiFile& file);

  // The music of a file: every note but the drums (channel 10) in seconds through all its
  // tempo changes, the melody marked. The melody is the voice (track and channel) with the
  // highest average pitch among the voices that carry at least a quarter of the busiest one's
  // notes.
  static BandSource Music(const MidiFile& file);

  // Seconds from the start to the file's last event, through all its tempo changes.
  static double EndSeconds(const MidiFile& file);

  // The band note file of a file's music: one tempo, 960 ticks a second, a track per band.
  static std::vector<std::uint8_t> BandFile(const MidiFile& file, bool allowPairs);
};
