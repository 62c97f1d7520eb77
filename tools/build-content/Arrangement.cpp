// Lays a song source out in audio time and builds the segment time map.
#include "tools/build-content/Arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Seconds from the start of an item to `units` into it, for a tempo that moves linearly
// (in units) from t0 to t1 over `length` units.
double ItemSeconds(double units, double length, double t0, double t1) {
  const double perUnitAtOneBpm = 60.0 / kUnitsPerQuarter;
  if (std::fabs(t1 - t0) < 1e-9 || length <= 0) return units * perUnitAtOneBpm / t0;
  const double slope = (t1 - t0) / length;
  return perUnitAtOneBpm / slope * std::log((t0 + slope * units) / t0);
}

std::vector<double> ParseList(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  double v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

}  // namespace

double TimeMap::ToGame(double audio) const {
  size_t j = 0;
  while (j + 1 < audioStart.size() && audioStart[j + 1] <= audio) ++j;
  return gameStart[j] + (audio - audioStart[j]) * speed[j];
}

double TimeMap::ToAudio(double game) const {
  size_t j = 0;
  while (j + 1 < gameStart.size() && gameStart[j + 1] <= game) ++j;
  return audioStart[j] + (game - gameStart[j]) / speed[j];
}

double FirstMelodySecond(const Arrangement& arr) {
  for (const TimedNote& n : arr.notes)
    if (n.melody) return n.start;
  return -1;
}

namespace {

// Moves the start of the audio to `cut` seconds: earlier notes go, the rest move forward.
void CutStart(Arrangement& arr, double cut) {
  std::vector<TimedNote> kept;
  kept.reserve(arr.notes.size());
  for (TimedNote n : arr.notes) {
    if (n.start < cut - 1e-9) continue;
    n.start -= cut;
    n.end -= cut;
    kept.push_back(n);
  }
  arr.notes = std::move(kept);
  for (double& start : arr.segmentItemStart) start = std::max(0.0, start - cut);
  arr.musicEnd -= cut;
  arr.length -= cut;
  arr.cut = cut;
}

}  // namespace

std::optional<Arrangement> Arrange(const SongSource& song, std::string* error,
                                   std::optional<double> maxLeadIn) {
  Arrangement arr;
  std::vector<double> speeds = ParseList(song.Get("speeds", "1"));
  if (speeds.size() != song.segments.size()) {
    if (error) {
      *error = song.path + ": " + std::to_string(song.segments.size()) +
               " segments in the play order but " + std::to_string(speeds.size()) + " speeds";
    }
    return std::nullopt;
  }
  for (double s : speeds) {
    if (s <= 0) {
      if (error) *error = song.path + ": segment speeds must be positive";
      return std::nullopt;
    }
  }

  auto voiceIndex = [&](const std::string& name) {
    for (size_t i = 0; i < arr.voices.size(); ++i)
      if (arr.voices[i] == name) return static_cast<int>(i);
    arr.voices.push_back(name);
    auto setup = song.voiceSetup.find(name);
    arr.programs.push_back(setup == song.voiceSetup.end() ? 0 : setup->second.program);
    return static_cast<int>(arr.voices.size() - 1);
  };
  // Keep the melody voice first so that its channel and track come first.
  for (const SourceSection& s : song.sections)
    for (const SourceVoice& v : s.voices)
      if (v.name == "rh") voiceIndex(v.name);

  double clock = 0;
  long long unitClock = 0;
  for (size_t seg = 0; seg < song.segments.size(); ++seg) {
    arr.segmentItemStart.push_back(clock);
    for (const PlayItem& item : song.segments[seg]) {
      const SourceSection& section = *song.FindSection(item.section);
      double t0 = item.tempoFrom.value_or(section.tempo.value_or(song.tempo));
      double t1 = item.tempoTo.value_or(t0);
      const double len = section.length;
      for (const SourceVoice& v : section.voices) {
        int vi = voiceIndex(v.name);
        for (const SourceNote& n : v.notes) {
          if (n.pitches.empty()) continue;
          for (int p : n.pitches) {
            TimedNote tn;
            tn.start = clock + ItemSeconds(n.start, len, t0, t1);
            tn.end = clock + ItemSeconds(n.start + n.sounding, len, t0, t1);
            tn.unit = unitClock + n.start;
            tn.pitch = p;
            tn.velocity = n.velocity;
            tn.voice = vi;
            tn.melody = v.name == "rh";
            tn.segment = static_cast<int>(seg);
            arr.notes.push_back(tn);
          }
        }
      }
      clock += ItemSeconds(len, len, t0, t1);
      unitClock += section.length;
    }
  }
  std::stable_sort(arr.notes.begin(), arr.notes.end(), [](const TimedNote& a, const TimedNote& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.pitch > b.pitch;
  });
  arr.musicEnd = clock;
  double tail = std::stod(song.Get("tail", "1.5"));
  arr.length = clock + tail;
  const double firstMelody = FirstMelodySecond(arr);
  if (maxLeadIn && firstMelody > *maxLeadIn + 1e-9) {
    // Notes are sorted by start: the first one inside the window is where the audio begins.
    double cut = firstMelody;
    for (const TimedNote& n : arr.notes) {
      if (n.start >= firstMelody - *maxLeadIn - 1e-9) {
        cut = n.start;
        break;
      }
    }
    CutStart(arr, cut);
  }

  // Each later segment begins a little before its first melody note, so that tile's time
  // (after the game's fixed early shift of 0.1 s) already falls inside the new segment.
  arr.map.speed = speeds;
  arr.map.audioStart.push_back(0);
  arr.map.gameStart.push_back(0);
  for (size_t seg = 1; seg < speeds.size(); ++seg) {
    double first = -1;
    for (const TimedNote& n : arr.notes) {
      if (n.melody && n.start >= arr.segmentItemStart[seg] - 1e-9) {
        first = n.start;
        break;
      }
    }
    if (first < 0) {
      if (error) *error = song.path + ": segment " + std::to_string(seg + 1) + " has no melody";
      return std::nullopt;
    }
    double a = first - 0.12 / speeds[seg];
    if (a <= arr.map.audioStart.back()) {
      if (error) *error = song.path + ": segment " + std::to_string(seg + 1) + " is too short";
      return std::nullopt;
    }
    double g = arr.map.gameStart.back() + (a - arr.map.audioStart.back()) * speeds[seg - 1];
    // The catalogue stores segment starts in whole milliseconds; round down so that the
    // first tile stays inside its segment.
    g = std::floor(g * 1000.0) / 1000.0;
    a = arr.map.audioStart.back() + (g - arr.map.gameStart.back()) / speeds[seg - 1];
    arr.map.audioStart.push_back(a);
    arr.map.gameStart.push_back(g);
  }
  return arr;
}
