// A window drawn in software follows its display's blanks: from process start on the virtual
// display, the game reads them through the X server's Present extension and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/HostTest.hpp"
#include "tests/support/ToolRun.hpp"
#include "tests/support/VirtualDisplay.hpp"

namespace fs = std::filesystem;

TEST(DisplayPacing, ASoftwareDrawnWindowReadsTheDisplaysBlanks) {
  const std::string& display = testing_support::VirtualDisplayName();
  ASSERT_FALSE(display.empty()) << "no virtual display: Xvfb is needed (scripts/setup)";
  const fs::path folder = testing_support::MakeTempFolder("display-pacing");
  const std::string leaks =
      (fs::path(TILES_SOURCE_DIR) / "tests" / "app" / "window-leaks.supp").string();
  const std::string arguments =
      "-u SDL_VIDEODRIVER DISPLAY=" + display +
      " SDL_AUDIODRIVER=dummy TILES_LOG=info LSAN_OPTIONS=suppressions='" + leaks +
      "' timeout 60 '" + std::string(TILES_EXE) + "' --frames 300 --data-dir '" +
      (folder / "data").string() + "'";
  const testing_support::ToolResult run = testing_support::RunTool("env", arguments, folder);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string line = "Frames follow the display's blanks: every ";
  const std::size_t at = run.err.find(line);
  ASSERT_NE(at, std::string::npos) << run.err;
  // The virtual display's blanks come at its own steady rate, as a monitor's do.
  const double period = std::stod(run.err.substr(at + line.size()));
  EXPECT_GT(period, 5.0);
  EXPECT_LT(period, 50.0);
  fs::remove_all(folder);
}
