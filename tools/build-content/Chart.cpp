// The content tool's charts: its arrangement handed to the shared band rules, and the note file.
#include "tools/build-content/Chart.hpp"

#include <algorithm>
#include <cmath>

#include "tools/build-content/MidiWriter.hpp"

namespace {

// The game's own arithmetic: single precision seconds per tick.
float TickSeconds(std::uint32_t tick) {
  // kChartTempo is microseconds per quarter note, so dividing by a million and then by the ticks
  // per quarter gives seconds per tick. Keep it all in float: double would round differently near
  // the limits tested in SimulateGeneratorRows.
  const float perTick = (static_cast<float>(kChartTempo) / 1000000.0f) / kChartDivision;
  return perTick * static_cast<float>(tick);
}

}  // namespace

// Copies each note into the form the shared band rules take, then hands over to the BuildChart
// overload for a BandSource.
Chart BuildChart(const Arrangement& arr, bool allowPairs) {
  BandSource source;
  source.notes.reserve(arr.notes.size());
  for (const TimedNote& n : arr.notes) {
    BandNote b;
    b.start = n.start;
    // Start and end are mapped separately from audio time to note time. At speed 1.3, a note 10 s
    // into a segment lands 13 s after that segment's game start.
    b.game = arr.map.ToGame(n.start);
    b.endGame = arr.map.ToGame(n.end);
    b.unit = n.unit;
    b.pitch = n.pitch;
    b.melody = n.melody;
    source.notes.push_back(b);
  }
  source.segmentStarts = arr.segmentItemStart;
  return BuildChart(source, allowPairs);
}

std::vector<std::uint8_t> WriteChartMidi(const Chart& chart, int beatsPerBar, int beatUnit,
                                         const std::string& title) {
  std::vector<MidiTrack> tracks;
  MidiTrack conductor(title);
  conductor.Tempo(0, kChartTempo);
  conductor.TimeSignature(0, beatsPerBar, beatUnit);
  tracks.push_back(conductor);
  // Track b + 1 holds band b, so chart.bands must follow the order of kBands.
  for (size_t b = 0; b < kBands.size(); ++b) {
    MidiTrack t(kBands[b].name);
    for (const ChartNote& n : chart.bands[b].notes) t.Note(n.tick, n.length, 0, n.pitch, 100);
    tracks.push_back(t);
  }
  return WriteMidiFile(kChartDivision, tracks);
}

int SimulateGeneratorRows(const BandChart& band, bool allowPairs) {
  struct Candidate {
    std::uint32_t on;
    std::uint32_t off;
    size_t order;
  };
  std::vector<Candidate> cands;
  for (size_t i = 0; i < band.notes.size(); ++i)
    cands.push_back({band.notes[i].tick, band.notes[i].tick + band.notes[i].length, i});
  // Ordering by note-off means a long note comes after the short ones that ended during it. The
  // stable sort keeps chart order for equal ends.
  std::stable_sort(cands.begin(), cands.end(),
                   [](const Candidate& a, const Candidate& b) { return a.off < b.off; });
  struct Tile {
    float time;
    float duration;
  };
  std::vector<Tile> tiles;
  const float delay = 0.1f;
  const float skip = 0.01f;
  for (const Candidate& c : cands) {
    std::uint32_t ticks = c.off - c.on;
    float length = ticks > 86 ? TickSeconds(ticks) : 0.0f;
    float t = TickSeconds(c.on) - delay;
    bool keep = true;
    for (size_t back = 0; back < 2 && back < tiles.size(); ++back) {
      const Tile& T = tiles[tiles.size() - 1 - back];
      float d = std::fabs(T.time - t);
      if (d < 0.005f) {
        keep = false;  // merged into a pair (or dropped for the no-pairing songs)
        (void)allowPairs;
        break;
      }
      if (d < skip) {
        keep = false;
        break;
      }
      // A short tile at 2.0 s blocks starts before 2.1 s. A long note from 1.0 s to 3.0 s, reached
      // after that tile, is dropped too, because 2.1 > 1.0.
      if (T.time + (T.duration > 0 ? T.duration : 0.1f) > t) {
        keep = false;
        break;
      }
    }
    if (keep) tiles.push_back({t, length});
  }
  return static_cast<int>(tiles.size());
}
