// The result line of a developer run.
#include "app/RunResult.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// Turns a run's figures into compact JSON text, with the sync figures nested in their own object.
// Fractional times are rounded first: 12.3456 becomes 1235, then 12.35.
double Hundredths(double value) {
  return std::round(value * 100.0) / 100.0;
}
}  // namespace

std::string RunResultJson(const RunResult& r) {
  nlohmann::ordered_json line;
  line["song"] = r.song;
  line["score"] = r.score;
  line["stars"] = r.stars;
  line["crowns"] = r.crowns;
  line["perfect"] = r.perfect;
  line["good"] = r.good;
  line["bad"] = r.bad;
  line["tiles_pressed"] = r.tilesPressed;
  line["loops"] = r.loops;
  line["level_tiles"] = r.levelTiles;
  line["distance_per_second"] = r.distancePerSecond;
  line["state"] = r.state;
  line["ended"] = r.ended;
  line["seconds"] = Hundredths(r.seconds);
  line["best_before"] = r.bestBefore;
  line["diamonds"] = r.diamonds;
  line["lives"] = r.lives;
  line["saved"] = r.saved;
  nlohmann::ordered_json sync;
  sync["presses"] = r.sync.presses;
  sync["median_ms"] = Hundredths(r.sync.medianMs);
  sync["max_ms"] = Hundredths(r.sync.maxMs);
  sync["anchors"] = r.sync.anchors;
  sync["max_anchor_jump_ms"] = Hundredths(r.sync.maxAnchorJumpMs);
  line["sync"] = sync;
  if (r.seeded) line["seed"] = r.seed;
  // A title from a file name need not be UTF-8: such bytes are replaced, never thrown on.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
