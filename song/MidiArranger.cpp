// The in-game arrangement of MIDI files into band note files.
#include "song/MidiArranger.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "song/MidiWriter.hpp"

namespace {

// Counted from zero: this is the channel that MIDI calls 10, reserved for percussion, whose note
// numbers name instruments and not pitches.
constexpr std::uint8_t kDrumChannel = 9;

// Seconds at each tick through the tempo changes of all tracks (the last change at a tick wins).
class TempoMap {
 public:
  // Builds steps in rising tick order, each with the seconds already elapsed at its tick. The sort
  // must be stable: changes at one tick then keep track and file order, which decides the last
  // one.
  explicit TempoMap(const MidiFile& file) : division_(file.Division()) {
    std::vector<MidiEvent> tempos = file.EventsOfKind(MidiMetaKind::SetTempo);
    std::stable_sort(tempos.begin(), tempos.end(), [](const MidiEvent& a, const MidiEvent& b) {
      return a.absoluteTick < b.absoluteTick;
    });
    // The step at tick 0 applies the MIDI default of 120 beats per minute and guarantees Seconds a
    // step at or before every tick.
    steps_.push_back({0, 0.0, 500000});
    for (const MidiEvent& e : tempos) {
      if (e.microsecondsPerQuarterNote == 0) continue;
      const Step& last = steps_.back();
      // The stretch up to the change still runs at the previous tempo. With division 480 and
      // 500000 µs, a change at tick 960 lands at 1.0 s.
      const double at = last.seconds + Span(last, e.absoluteTick);
      if (e.absoluteTick == last.tick) {
        steps_.back().mpqn = e.microsecondsPerQuarterNote;
      } else {
        steps_.push_back({e.absoluteTick, at, e.microsecondsPerQuarterNote});
      }
    }
  }
  double Seconds(std::uint64_t tick) const {
    // Finds the first step after the tick, so the one before it applies. A tick exactly on a
    // change takes the new step with a span of 0.
    auto it = std::upper_bound(steps_.begin(), steps_.end(), tick,
                               [](std::uint64_t t, const Step& s) { return t < s.tick; });
    const Step& s = *(it - 1);
    return s.seconds + Span(s, tick);
  }

 private:
  struct Step {
    std::uint64_t tick;
    double seconds;
    std::uint32_t mpqn;
  };
  // Needs tick >= s.tick, since the unsigned difference would wrap otherwise.
  double Span(const Step& s, std::uint64_t tick) const {
    return static_cast<double>(tick - s.tick) * s.mpqn / 1e6 / division_;
  }
  int division_;
  std::vector<Step> steps_;
};

struct Voice {
  std::size_t notes = 0;
  double pitchSum = 0;
};

}  // namespace

// Stops at the first note-on outside the bands. Drum notes count here too, although Music leaves
// them out.
bool MidiArranger::IsBanded(const MidiFile& file) {
  for (const auto& track : file.Tracks()) {
    for (const MidiEvent& e : track) {
      if (!e.IsNoteOn()) continue;
      bool inside = false;
      for (const BandRange& b : kBands) inside = inside || (e.data1 >= b.low && e.data1 <= b.high);
      if (!inside) return false;
    }
  }
  return true;
}

BandSource MidiArranger::Music(const MidiFile& file) {
  const TempoMap tempo(file);
  struct Sounding {
    BandNote note;
    int voice;
  };
  std::vector<Sounding> notes;
  std::map<std::pair<std::size_t, int>, int> voiceIds;
  std::vector<Voice> voices;
  // Notes are matched within one track, so a note-off never closes a note of another track. Notes
  // still open at the track's end are dropped.
  for (std::size_t t = 0; t < file.Tracks().size(); ++t) {
    // Pending starts per channel and pitch; overlapping notes of one pitch close newest first.
    std::map<int, std::vector<const MidiEvent*>> pending;
    for (const MidiEvent& e : file.Tracks()[t]) {
      if (!e.IsNote() || e.channel == kDrumChannel) continue;
      const int key = e.channel * 128 + e.data1;
      auto& stack = pending[key];
      if (e.IsNoteOn()) {
        stack.push_back(&e);
        continue;
      }
      if (stack.empty()) continue;
      const MidiEvent& on = *stack.back();
      stack.pop_back();
      // The new id is the size of voices before the append, so the entry must be added right away
      // to keep ids and indexes equal.
      const auto [it, added] =
          voiceIds.emplace(std::make_pair(t, static_cast<int>(e.channel)), voices.size());
      if (added) voices.emplace_back();
      Sounding s;
      s.note.start = tempo.Seconds(on.absoluteTick);
      s.note.game = s.note.start;
      s.note.endGame = tempo.Seconds(e.absoluteTick);
      // Multiplying before the integer division keeps the fraction of a quarter: tick 100 at
      // division 96 gives 100 * 480 / 96 = 500.
      s.note.unit = static_cast<long long>(on.absoluteTick * kBandUnitsPerQuarter /
                                           static_cast<std::uint64_t>(file.Division()));
      s.note.pitch = on.data1;
      s.voice = it->second;
      voices[static_cast<std::size_t>(s.voice)].notes += 1;
      voices[static_cast<std::size_t>(s.voice)].pitchSum += on.data1;
      notes.push_back(s);
    }
  }
  std::size_t busiest = 0;
  for (const Voice& v : voices) busiest = std::max(busiest, v.notes);
  int melody = -1;
  double best = -1.0;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    // With 100 notes in the busiest voice, one of 25 still competes and one of 24 does not.
    if (voices[i].notes * 4 < busiest) continue;
    const double mean = voices[i].pitchSum / static_cast<double>(voices[i].notes);
    // On equal averages the voice whose first note closed earlier stays the melody.
    if (mean > best) {
      best = mean;
      melody = static_cast<int>(i);
    }
  }
  BandSource source;
  source.notes.reserve(notes.size());
  for (Sounding& s : notes) {
    s.note.melody = s.voice == melody;
    source.notes.push_back(s.note);
  }
  // Notes were collected track by track in the order they ended, so the order BandSource promises
  // must be made here.
  std::stable_sort(source.notes.begin(), source.notes.end(),
                   [](const BandNote& a, const BandNote& b) {
                     if (a.start != b.start) return a.start < b.start;
                     return a.pitch > b.pitch;
                   });
  source.segmentStarts = {0.0};
  return source;
}

double MidiArranger::EndSeconds(const MidiFile& file) {
  std::uint64_t last = 0;
  for (const auto& track : file.Tracks()) {
    if (!track.empty()) last = std::max(last, track.back().absoluteTick);
  }
  return TempoMap(file).Seconds(last);
}

std::vector<std::uint8_t> MidiArranger::BandFile(const MidiFile& file, bool allowPairs) {
  const Chart chart = BuildChart(Music(file), allowPairs);
  MidiWriter writer(kChartDivision, 1);
  const int conductor = writer.AddTrack();
  // A single tempo matters: BuildLevel times a whole file by its first Set Tempo.
  writer.Tempo(conductor, 0, kChartTempo);
  for (const BandChart& band : chart.bands) {
    const int track = writer.AddTrack();
    for (const ChartNote& n : band.notes) writer.Note(track, n.tick, n.pitch, n.length, 100, 0);
  }
  return writer.Bytes();
}
