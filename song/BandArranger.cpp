// The band rules: which notes of a song's music become tiles in each difficulty.
#include "song/BandArranger.hpp"

#include <algorithm>
#include <cmath>
#include <map>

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

std::vector<Onset> CollectOnsets(const BandSource& source, bool melodyOnly) {
  std::vector<Onset> out;
  for (const BandNote& n : source.notes) {
    if (melodyOnly && !n.melody) continue;
    if (!out.empty() && std::fabs(out.back().audio - n.start) < 0.001) {
      Onset& o = out.back();
      if (n.melody && o.pitch != n.pitch) o.chord = true;
      o.pitch = std::max(o.pitch, n.pitch);
      o.endGame = std::max(o.endGame, n.endGame);
      continue;
    }
    Onset o;
    o.audio = n.start;
    o.game = n.game;
    o.endGame = n.endGame;
    o.tick = ToTick(o.game);
    o.unit = n.unit;
    o.pitch = n.pitch;
    out.push_back(o);
  }
  if (!melodyOnly) {
    // Mark rows where both hands strike.
    // Notes are sorted by start: only those within a millisecond of the onset are looked at.
    std::size_t from = 0;
    for (Onset& o : out) {
      while (from < source.notes.size() && source.notes[from].start <= o.audio - 0.001) ++from;
      bool mel = false;
      bool acc = false;
      for (std::size_t i = from; i < source.notes.size(); ++i) {
        const BandNote& n = source.notes[i];
        if (n.start >= o.audio + 0.001) break;
        if (std::fabs(n.start - o.audio) >= 0.001) continue;
        (n.melody ? mel : acc) = true;
      }
      o.hands = mel && acc;
    }
  }
  for (size_t seg = 0; seg < source.segmentStarts.size(); ++seg) {
    for (Onset& o : out) {
      if (o.audio >= source.segmentStarts[seg] - 1e-9) {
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

Chart BuildChart(const BandSource& source, bool allowPairs) {
  Chart chart;
  std::vector<Onset> melody = CollectOnsets(source, true);
  std::vector<Onset> full = CollectOnsets(source, false);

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
  rows[2] = Thin(rows[3], kBandUnitsPerQuarter / 2, 0.2);
  rows[1] = Thin(rows[2], kBandUnitsPerQuarter, 0.3);
  rows[0] = Thin(rows[1], 2 * kBandUnitsPerQuarter, 0.5);
  rows[4] = Thin(full, 0, 0.11);
  chart.bands[0] = Write(rows[0], 0, false, false, longHold);
  chart.bands[1] = Write(rows[1], 1, false, false, longHold);
  chart.bands[2] = Write(rows[2], 2, allowPairs, false, longHold);
  chart.bands[3] = Write(rows[3], 3, allowPairs, false, longHold);
  chart.bands[4] = Write(rows[4], 4, false, allowPairs, longHold);
  return chart;
}
