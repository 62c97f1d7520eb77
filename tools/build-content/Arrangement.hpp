// A song source laid out in time: every note in audio seconds, plus the map from audio time
// to the game's note time line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/build-content/SongSource.hpp"

struct TimedNote {
  double start = 0;    // audio seconds
  double end = 0;      // audio seconds (sounding end)
  long long unit = 0;  // position in units from the song start (tempo-free)
  int pitch = 60;
  int velocity = 80;
  int voice = 0;        // index into Arrangement::voices
  bool melody = false;  // written in the melody voice "rh"
  int segment = 0;
};

// Game segments stretch audio time by their speed factor: the board scrolls that much faster
// while the song plays at its own pace, so note time = segment start + audio offset × speed.
struct TimeMap {
  std::vector<double> audioStart;  // audio second where each segment begins
  std::vector<double> gameStart;   // note-time second where each segment begins
  std::vector<double> speed;       // segment speed factors

  double ToGame(double audio) const;
  double ToAudio(double game) const;
};

struct Arrangement {
  std::vector<std::string> voices;       // voice names in first-seen order
  std::vector<int> programs;             // GM program per voice
  std::vector<TimedNote> notes;          // sorted by start, then pitch
  std::vector<double> segmentItemStart;  // audio second where each segment's music starts
  double musicEnd = 0;                   // end of the last bar
  double length = 0;                     // audio length including the release tail
  double cut = 0;                        // seconds of the written music left out at the start
  TimeMap map;
};

// Lays out a parsed source. Fails with a message when the segment speeds do not match the
// play order. With `maxLeadIn`, the audio begins at most that many seconds before the first
// melody note: at the earliest note (of any voice) inside that window; whatever starts before
// it is left out, so a written introduction never keeps the board empty for long.
std::optional<Arrangement> Arrange(const SongSource& song, std::string* error,
                                   std::optional<double> maxLeadIn = std::nullopt);
// Seconds from the start of the audio to the first melody note (-1 without melody).
double FirstMelodySecond(const Arrangement& arr);
