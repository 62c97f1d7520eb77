// The latency a player feels, measured by the game's own probe: presses injected into a real
// window on a virtual display, each starting the real song player on its silent real-time
// output. The bounds are wide, so a busy machine cannot fail them, yet a press that waits for
// the next frame does (its median alone is half a frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/LatencyProbe.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/ToolRun.hpp"
#include "tests/support/VirtualDisplay.hpp"

namespace fs = std::filesystem;

TEST(LatencySpread, MedianNinetyNinthAndWorstByNearestRank) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double p50, p99, worst;
  };
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);  // unsorted on purpose
  std::vector<double> thousand;
  for (int i = 1; i <= 1000; ++i) thousand.push_back(i);
  const Case cases[] = {
      {"none", {}, 0, 0, 0},
      {"one", {4.5}, 4.5, 4.5, 4.5},
      {"two", {2, 1}, 1, 2, 2},
      {"a hundred", hundred, 50, 99, 100},
      {"a thousand", thousand, 500, 990, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LatencyProbe::Spread s = LatencyProbe::SpreadOf(c.values);
    EXPECT_DOUBLE_EQ(s.p50, c.p50);
    EXPECT_DOUBLE_EQ(s.p99, c.p99);
    EXPECT_DOUBLE_EQ(s.worst, c.worst);
  }
}

TEST(LatencyProbeRun, PressesReachTheSongAndTheScreenWithoutWaitingForAFrame) {
  const std::string& display = testing_support::VirtualDisplayName();
  ASSERT_FALSE(display.empty()) << "no virtual display: Xvfb is needed (scripts/setup)";
  const fs::path folder = testing_support::MakeTempFolder("latency-probe");
  // The window on the virtual display, not the tests' offscreen driver; bounded by timeout.
  // Under the leak checker, the desktop bus library's own keeping is set aside.
  const std::string leaks =
      (fs::path(TILES_SOURCE_DIR) / "tests" / "app" / "window-leaks.supp").string();
  const std::string arguments = "-u SDL_VIDEODRIVER DISPLAY=" + display +
                                " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions='" + leaks +
                                "' timeout 60 '" + std::string(TILES_EXE) +
                                "' --latency-probe 60 --seed 7 --data-dir '" +
                                (folder / "data").string() + "'";
  const testing_support::ToolResult run = testing_support::RunTool("env", arguments, folder);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  EXPECT_EQ(report["presses"], 60);
  EXPECT_FALSE(report.contains("failure")) << run.out;
  const double frame = report["frame_ms"];
  ASSERT_GT(frame, 0.0);
  for (const char* measure : {"press_to_sound_ms", "press_to_present_ms"}) {
    SCOPED_TRACE(measure);
    const auto& m = report[measure];
    EXPECT_GT(m["p50"].get<double>(), 0.0);
    EXPECT_LE(m["p50"].get<double>(), m["p99"].get<double>());
    EXPECT_LE(m["p99"].get<double>(), m["worst"].get<double>());
  }
  // Targets: under 10 ms to sound and within a frame to the screen at p99.
  EXPECT_LT(report["press_to_sound_ms"]["p99"].get<double>(), 50.0) << run.out;
  EXPECT_LT(report["press_to_present_ms"]["p99"].get<double>(), 3.0 * frame) << run.out;
  EXPECT_LT(report["press_to_present_ms"]["p50"].get<double>(), frame / 3.0) << run.out;
  fs::remove_all(folder);
}
