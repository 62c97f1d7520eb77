// Difficulty charts: which notes of the arrangement become tiles in each band.
#include "tools/build-content/Chart.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/build-content/MidiWriter.hpp"

const std::array<BandRange, 5> kBands = {{{"SuperEasy", 60, 64},
                                          {"Easy", 72, 76},
                                          {"Normal", 84, 88},
                                          {"Advanced", 96, 102},
                                          {"SuperHard", 120, 124}}};

namespace {

struct Onset {
  double audio = 0;
  double game = 0;
  double endGame = 0;
  std::uint32_t tick = 0;
  long long unit = 0;
  int pitch = 0;        // top pitch
  bool chord = false;   // two or more melody pitches struck together
  bool hands = false;   // melody and accompaniment struck together
  bool anchor = false;  // first melody note of a segment: kept in every band
};

std::uint32_t ToTick(double game) {
  return static_cast<std::uint32_t>(std::llround(std::max(0.0, game) * kTicksPerSecond));
}

// The game's own arithmetic: single precision seconds per tick.
float TickSeconds(std::uint32_t tick) {
  const float perTick = (static_cast<float>(kChartTempo) / 1000000.0f) / kChartDivision;
  return perTick * static_cast<float>(tick);
}

std::vector<Onset> CollectOnsets(const Arrangement& arr, bool melodyOnly) {
  std::vector<Onset> out;
  for (const TimedNote& n : arr.notes) {
    if (melodyOnly && !n.melody) continue;
    if (!out.empty() && std::fabs(out.back().audio - n.start) < 0.001) {
      Onset& o = out.back();
      if (n.melody && o.pitch != n.pitch) o.chord = true;
      o.pitch = std::max(o.pitch, n.pitch);
      o.endGame = std::max(o.endGame, arr.map.ToGame(n.end));
      continue;
    }
    Onset o;
    o.audio = n.start;
    o.game = arr.map.ToGame(n.start);
    o.endGame = arr.map.ToGame(n.end);
    o.tick = ToTick(o.game);
    o.unit = n.unit;
    o.pitch = n.pitch;
    out.push_back(o);
  }
  if (!melodyOnly) {
    // Mark rows where both hands strike.
    for (Onset& o : out) {
      bool mel = false;
      bool acc = false;
      for (const TimedNote& n : arr.notes) {
        if (std::fabs(n.start - o.audio) >= 0.001) continue;
        (n.melody ? mel : acc) = true;
      }
      o.hands = mel && acc;
    }
  }
  for (size_t seg = 0; seg < arr.segmentItemStart.size(); ++seg) {
    for (Onset& o : out) {
      if (o.audio >= arr.segmentItemStart[seg] - 1e-9) {
        o.anchor = true;
        break;
      }
    }
  }
  return out;
}

std::vector<Onset> Thin(const std::vector<Onset>& in, long long minUnits, double minSeconds) {
  std::vector<Onset> keep;
  for (const Onset& o : in) {
    if (keep.empty()) {
      keep.push_back(o);
      continue;
    }
    const Onset& last = keep.back();
    bool spaced = o.unit - last.unit >= minUnits &&
                  TickSeconds(o.tick) - TickSeconds(last.tick) >= minSeconds - 1e-6;
    if (spaced) {
      keep.push_back(o);
    } else if (o.anchor && !last.anchor) {
      keep.pop_back();
      if (keep.empty() || TickSeconds(o.tick) - TickSeconds(keep.back().tick) >= minSeconds - 1e-6)
        keep.push_back(o);
    }
  }
  return keep;
}

// The most common gap between rows in units (tempo-free, so stretched segments and tempo
// changes do not split it).
long long ModeGapUnits(const std::vector<Onset>& rows) {
  std::map<long long, int> count;
  for (size_t i = 1; i < rows.size(); ++i) ++count[rows[i].unit - rows[i - 1].unit];
  long long best = 0;
  int bestCount = -1;
  for (const auto& [gap, n] : count) {
    if (n > bestCount) {
      bestCount = n;
      best = gap;
    }
  }
  return best;
}

BandChart Write(const std::vector<Onset>& rows, int band, bool pairsFromChords, bool pairsFromHands,
                double longHold) {
  BandChart out;
  const BandRange& r = kBands[static_cast<size_t>(band)];
  const int width = r.high - r.low + 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Onset& o = rows[i];
    double holdEnd = o.endGame;
    if (i + 1 < rows.size()) holdEnd = std::min(holdEnd, rows[i + 1].game);
    std::uint32_t length = kShortTicks;
    if (holdEnd - o.game >= longHold) {
      std::uint32_t endTick = ToTick(holdEnd);
      length = endTick - o.tick - kLongMarginTicks;
      ++out.longRows;
    }
    int pitch = r.low + (o.pitch % width);
    out.notes.push_back({o.tick, length, pitch, false});
    bool pair = (pairsFromChords && o.chord) || (pairsFromHands && (o.hands || o.chord));
    if (pair) {
      int partner = r.low + ((pitch - r.low + 2) % width);
      out.notes.push_back({o.tick, length, partner, true});
      ++out.pairRows;
    }
    out.rowTicks.push_back(o.tick);
    ++out.rows;
  }
  return out;
}

}  // namespace

Chart BuildChart(const Arrangement& arr, bool allowPairs) {
  Chart chart;
  std::vector<Onset> melody = CollectOnsets(arr, true);
  std::vector<Onset> full = CollectOnsets(arr, false);

  // Advanced: the melody at its main pulse. Notes quicker than the most common step are left
  // to the super hard chart, so that no two advanced tiles overlap on the board.
  std::vector<Onset> adv = Thin(melody, 0, 0.18);
  const long long modeUnits = ModeGapUnits(adv);
  adv = Thin(melody, modeUnits, 0.18);
  std::map<std::uint32_t, int> gapCount;
  for (size_t i = 1; i < adv.size(); ++i) ++gapCount[adv[i].tick - adv[i - 1].tick];
  std::uint32_t typical = 0;
  for (const auto& [gap, n] : gapCount)
    if (typical == 0 || n > gapCount[typical]) typical = gap;
  float minGap = 1e9f;
  for (size_t i = 1; i < adv.size(); ++i) {
    // Tile times as the game computes them, both shifted by the same early offset.
    float gap = (TickSeconds(adv[i].tick) - 0.1f) - (TickSeconds(adv[i - 1].tick) - 0.1f);
    minGap = std::min(minGap, gap);
  }
  chart.minGapAdvanced = minGap;
  chart.typicalGapAdvanced = TickSeconds(typical);
  // A short tile is 480 board units high: at this speed the closest rows just touch.
  chart.distancePerSecond = static_cast<int>(std::ceil(480.0f / minGap));
  chart.leadInDistance = chart.distancePerSecond;  // one second of travel before the first row
  const double longHold = 2.0 * minGap;

  // Each easier band thins the next harder one, so a band never holds more rows than the one
  // above it: eighths at most for normal, quarters for easy, half notes for super easy.
  std::array<std::vector<Onset>, 5> rows;
  rows[3] = adv;
  rows[2] = Thin(rows[3], kUnitsPerQuarter / 2, 0.2);
  rows[1] = Thin(rows[2], kUnitsPerQuarter, 0.3);
  rows[0] = Thin(rows[1], 2 * kUnitsPerQuarter, 0.5);
  rows[4] = Thin(full, 0, 0.11);
  chart.bands[0] = Write(rows[0], 0, false, false, longHold);
  chart.bands[1] = Write(rows[1], 1, false, false, longHold);
  chart.bands[2] = Write(rows[2], 2, allowPairs, false, longHold);
  chart.bands[3] = Write(rows[3], 3, allowPairs, false, longHold);
  chart.bands[4] = Write(rows[4], 4, false, allowPairs, longHold);
  return chart;
}

std::vector<std::uint8_t> WriteChartMidi(const Chart& chart, int beatsPerBar, int beatUnit,
                                         const std::string& title) {
  std::vector<MidiTrack> tracks;
  MidiTrack conductor(title);
  conductor.Tempo(0, kChartTempo);
  conductor.TimeSignature(0, beatsPerBar, beatUnit);
  tracks.push_back(conductor);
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
      if (T.time + (T.duration > 0 ? T.duration : 0.1f) > t) {
        keep = false;
        break;
      }
    }
    if (keep) tiles.push_back({t, length});
  }
  return static_cast<int>(tiles.size());
}
