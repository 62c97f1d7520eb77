// Opens the window (or the offscreen surface), installs input, the interface and the scene
// stack, opens the first scene, and writes the requested screenshot.
#pragma once

#include "app/Options.hpp"

namespace host {
class Engine;
}

// Returns a process exit code: 0 to go on, anything else to stop with it.
int StartDisplay(Options& options, host::Engine& engine);
// Runs the frames (the last one captured when a screenshot is asked for). Returns the exit code.
int RunFrames(const Options& options, host::Engine& engine);
