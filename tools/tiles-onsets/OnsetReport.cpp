// What tiles-onsets reports about a song's analysed level: its tiles and a summary, text or JSON.
#include "tools/tiles-onsets/OnsetReport.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Times rounded to the microsecond, so JSON shows 1.25 and not 1.2500000476837158.
double Clean(double v) {
  // 0.1f widens to about 0.1000000015; times 1e6 and rounded that is 100000, and dividing gives
  // 0.1. The reports also pass rates and millisecond figures through here, which keep six decimals
  // too.
  return std::round(v * 1e6) / 1e6;
}

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Format(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

nlohmann::json OptionalSeconds(const std::optional<float>& v) {
  return v ? nlohmann::json(Clean(*v)) : nlohmann::json(nullptr);
}

}  // namespace

// Takes the summary by value: the caller has filled in the file, audio and timing fields, and the
// tile figures are added to that copy. The two type counters are incremented, not reset, so they
// must arrive as 0. Tiles must be sorted by startTime.
OnsetSummary Summarise(const std::vector<TileData>& tiles, OnsetSummary s) {
  s.tiles = static_cast<int>(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const TileData& t = tiles[i];
    // Everything that is not a LongNote counts as short, so the two counters add up to the number
    // of tiles.
    if (t.type == TileType::LongNote) {
      ++s.longTiles;
    } else {
      ++s.shortTiles;
    }
    if (i > 0) {
      const float gap = t.startTime - tiles[i - 1].startTime;
      // The first gap sets both extremes and later ones only widen them: starts at 1, 1.5 and 3 s
      // give 0.5 and 1.5.
      s.shortestGap = s.shortestGap ? std::min(*s.shortestGap, gap) : gap;
      s.longestGap = s.longestGap ? std::max(*s.longestGap, gap) : gap;
    }
  }
  if (!tiles.empty()) {
    s.firstTime = tiles.front().startTime;
    s.lastTime = tiles.back().startTime;
  }
  // Divides by the length of the song, not the stretch between tiles: 300 tiles in 200 s give 1.5,
  // however they are spread.
  s.tilesPerSecond = s.seconds > 0.0 ? static_cast<float>(s.tiles / s.seconds) : 0.0f;
  return s;
}

nlohmann::json TileJson(const TileData& t) {
  return {
      {"startTime", Clean(t.startTime)},
      {"type", ToString(t.type)},
      {"duration", Clean(t.duration)},
  };
}

nlohmann::json SummaryJson(const OnsetSummary& s) {
  return {
      {"file", s.file},
      {"method", ToString(s.method)},
      {"sampleRate", s.sampleRate},
      {"channels", s.channels},
      {"seconds", Clean(s.seconds)},
      {"tiles", s.tiles},
      {"shortTiles", s.shortTiles},
      {"longTiles", s.longTiles},
      {"firstTime", Clean(s.firstTime)},
      {"lastTime", Clean(s.lastTime)},
      {"tilesPerSecond", Clean(s.tilesPerSecond)},
      {"shortestGap", OptionalSeconds(s.shortestGap)},
      {"longestGap", OptionalSeconds(s.longestGap)},
      {"decodeMs", Clean(s.decodeMs)},
      {"analysisMs", Clean(s.analysisMs)},
  };
}

std::string TextReport(const std::vector<TileData>& tiles, const OnsetSummary& s) {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "%6s %10s %-9s %8s\n", "tile", "time", "type", "duration");
  out += line;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const TileData& t = tiles[i];
    std::snprintf(line, sizeof line, "%6zu %10.3f %-9s %8.3f\n", i, t.startTime, ToString(t.type),
                  t.duration);
    out += line;
  }
  out += "\n";
  // Appended as a string and not through line, so a long path isn't cut at 159 characters.
  out += "file             " + s.file + "\n";
  out += std::string("detector         ") + ToString(s.method) + "\n";
  out += "audio            " + std::to_string(s.sampleRate) + " Hz, " + std::to_string(s.channels) +
         (s.channels == 1 ? " channel, " : " channels, ") + Format("%.3f s", s.seconds) + "\n";
  out += "tiles            " + std::to_string(s.tiles) + " (Normal " +
         std::to_string(s.shortTiles) + ", LongNote " + std::to_string(s.longTiles) + ")\n";
  // Without tiles both times are only defaults, so the row is left out.
  if (s.tiles > 0) {
    out += "first / last     " + Format("%.3f s", s.firstTime) + " / " +
           Format("%.3f s", s.lastTime) + "\n";
  }
  out += "tiles per second " + Format("%.3f", s.tilesPerSecond) + "\n";
  out += "shortest gap     " + (s.shortestGap ? Format("%.3f s", *s.shortestGap) : "-") + "\n";
  out += "longest gap      " + (s.longestGap ? Format("%.3f s", *s.longestGap) : "-") + "\n";
  out += "decode           " + Format("%.1f ms", s.decodeMs) + "\n";
  out += "analysis         " + Format("%.1f ms", s.analysisMs);
  // Converts milliseconds to seconds before taking the share: 500 ms for a 200 s song prints 0.250
  // %. A length of 0 would divide by zero.
  if (s.seconds > 0.0)
    out += " (" + Format("%.3f", 100.0 * s.analysisMs / 1000.0 / s.seconds) + " % of the song)";
  out += "\n";
  return out;
}
