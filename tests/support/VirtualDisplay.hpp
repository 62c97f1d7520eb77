// A virtual X display for runs of the game with a real window: one Xvfb for the process.
#pragma once

#include <string>

namespace testing_support {

// The display to give a window ("DISPLAY" value): $TILES_TEST_DISPLAY when set, else an Xvfb
// started at the first call (it picks a free number) and stopped when the process exits. Empty
// when none can be had (no Xvfb installed, or it did not start within 20 s).
const std::string& VirtualDisplayName();

}  // namespace testing_support
