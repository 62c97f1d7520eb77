// Summary figures and the two output forms of tiles-chart.
#include "tools/tiles-chart/ChartReport.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// A float as the shortest decimal that reads back the same, so JSON shows 0.1, not 0.100000001.
double Clean(float value) {
  // to_chars writes no terminator, so it is offered one byte less than the buffer holds, and the
  // '\0' that strtod needs has room. Widening 0.1f directly would give about 0.1000000015; going
  // through the text "0.1" gives the double nearest to 0.1.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

// A missing value becomes JSON null, which keeps "no gap exists" apart from a gap of 0 seconds.
nlohmann::json OptionalSeconds(const std::optional<float>& value) {
  return value ? nlohmann::json(Clean(*value)) : nlohmann::json(nullptr);
}

// The pattern must take exactly one double. A result longer than 63 characters is cut, not
// overrun.
std::string Format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

}  // namespace

// Counts tiles by type and segment in one pass, then derives times, rate and gaps. The tiles must
// be sorted by timeAppear, because the first and last elements stand for the start and end.
// tilesPerBand is only passed through to the result.
ChartSummary Summarise(const std::vector<NoteData>& tiles, Difficulty difficulty,
                       const std::array<int, 5>& tilesPerBand, const SongSegments& segments) {
  ChartSummary s;
  s.difficulty = difficulty;
  s.tiles = static_cast<int>(tiles.size());
  s.tilesPerBand = tilesPerBand;
  // One zeroed slot per segment, so a segment without tiles still reports 0. SummaryJson and
  // TextReport index this vector up to Count(), so they must be given the same segments.
  s.tilesPerSegment.assign(static_cast<std::size_t>(segments.Count()), 0);
  for (const NoteData& t : tiles) {
    const int type = static_cast<int>(t.type);
    // A type outside 0..5 would index past the array; such a tile counts in the total but under no
    // type.
    if (type >= 0 && type < 6) ++s.tilesPerType[type];
    // indexTrack counts from 1: with three segments, values 1 to 3 go to slots 0 to 2, and other
    // values are left out.
    if (t.indexTrack >= 1 && t.indexTrack <= segments.Count())
      ++s.tilesPerSegment[t.indexTrack - 1];
  }
  // front() and back() need at least one tile. An empty level keeps zero times and rate, and unset
  // gaps.
  if (tiles.empty()) return s;
  s.firstTime = tiles.front().timeAppear;
  s.lastTime = tiles.back().timeAppear;
  // The span runs to the end of the last tile, with a negative duration taken as 0. Tiles at 1, 2
  // and 3 s, the last 1 s long, give a span of 3 s and a rate of 1 per second.
  const float end = tiles.back().timeAppear + std::max(tiles.back().duration, 0.0f);
  const float span = end - s.firstTime;
  // A single tile without duration has a span of 0, which must not be divided by.
  s.tilesPerSecond = span > 0.0f ? static_cast<float>(s.tiles) / span : 0.0f;
  // Starts at the second tile, since a gap needs a predecessor; a single tile leaves both gaps
  // unset.
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    const float gap = tiles[i].timeAppear - tiles[i - 1].timeAppear;
    if (!s.shortestGap || gap < *s.shortestGap) s.shortestGap = gap;
    if (!s.longestGap || gap > *s.longestGap) s.longestGap = gap;
  }
  return s;
}

nlohmann::json TileJson(const NoteData& t) {
  return {
      {"noteOrder", t.noteOrder},
      {"timeAppear", Clean(t.timeAppear)},
      {"duration", Clean(t.duration)},
      {"type", ToString(t.type)},
      {"stringIndex", t.stringIndex},
      {"indexTrack", t.indexTrack},
      {"speedBegin", Clean(t.speedBegin)},
      {"noteEvent", t.noteEvent},
      {"nodeID", t.nodeID},
      {"isLastNote", t.isLastNote},
  };
}

nlohmann::json SummaryJson(const ChartSummary& s, const SongSegments& segments) {
  nlohmann::json perType = nlohmann::json::object();
  for (int i = 0; i < 6; ++i) perType[ToString(static_cast<NoteDataType>(i))] = s.tilesPerType[i];
  nlohmann::json perBand = nlohmann::json::object();
  for (int i = 0; i < 5; ++i) perBand[ToString(static_cast<Difficulty>(i))] = s.tilesPerBand[i];
  nlohmann::json perSegment = nlohmann::json::array();
  for (int i = 0; i < segments.Count(); ++i) {
    // Written from 1, to match the indexTrack of the tiles in TileJson.
    perSegment.push_back({{"indexTrack", i + 1},
                          {"start", Clean(segments.Clip()[i])},
                          {"speed", Clean(segments.Speed()[i])},
                          {"tiles", s.tilesPerSegment[i]}});
  }
  return {
      {"difficulty", ToString(s.difficulty)},
      {"tiles", s.tiles},
      {"tilesPerType", perType},
      {"tilesPerBand", perBand},
      {"segments", perSegment},
      {"firstTime", Clean(s.firstTime)},
      {"lastTime", Clean(s.lastTime)},
      {"tilesPerSecond", Clean(s.tilesPerSecond)},
      {"shortestGap", OptionalSeconds(s.shortestGap)},
      {"longestGap", OptionalSeconds(s.longestGap)},
  };
}

std::string TextReport(const std::vector<NoteData>& tiles, const ChartSummary& s,
                       const SongSegments& segments) {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "%6s %10s %4s %-12s %8s %4s %6s %7s %5s\n", "order", "time",
                "col", "type", "duration", "seg", "speed", "marker", "note");
  out += line;
  for (const NoteData& t : tiles) {
    std::snprintf(line, sizeof line, "%6d %10.3f %4d %-12s %8.3f %4d %6.2f %7d %5d%s\n",
                  t.noteOrder, t.timeAppear, t.stringIndex, ToString(t.type), t.duration,
                  t.indexTrack, t.speedBegin, t.noteEvent, t.nodeID, t.isLastNote ? "  last" : "");
    out += line;
  }
  out += "\n";
  out += std::string("difficulty       ") + ToString(s.difficulty) + "\n";
  out += "tiles            " + std::to_string(s.tiles) + " (";
  for (int i = 0; i < 6; ++i) {
    if (i == 2 || i == 3) continue;  // never produced
    // Index 0 is never skipped, so testing i alone puts the comma before each later entry and none
    // before the first.
    out += std::string(i ? ", " : "") + ToString(static_cast<NoteDataType>(i)) + " " +
           std::to_string(s.tilesPerType[i]);
  }
  out += ")\n";
  out += "tiles per band   ";
  for (int i = 0; i < 5; ++i) {
    out += std::string(i ? ", " : "") + ToString(static_cast<Difficulty>(i)) + " " +
           std::to_string(s.tilesPerBand[i]);
  }
  out += "\n";
  for (int i = 0; i < segments.Count(); ++i) {
    std::snprintf(line, sizeof line, "segment %-8d from %.3f s at speed %.2f: %d tiles\n", i + 1,
                  segments.Clip()[i], segments.Speed()[i], s.tilesPerSegment[i]);
    out += line;
  }
  out += "tiles per second " + Format("%.3f", s.tilesPerSecond) + "\n";
  out += "shortest gap     " + (s.shortestGap ? Format("%.3f s", *s.shortestGap) : "-") + "\n";
  out += "longest gap      " + (s.longestGap ? Format("%.3f s", *s.longestGap) : "-") + "\n";
  return out;
}
