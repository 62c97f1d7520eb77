// The frame-rate setting: 60, 120 or 144 frames a second, or uncapped with the display's vsync.
#pragma once

#include <array>
#include <string>

namespace host {
class Engine;
class RenderDevice;
}  // namespace host

class FrameRateCap {
 public:
  // 0 is "uncapped with vsync".
  static constexpr std::array<int, 4> kChoices{60, 120, 144, 0};
  static constexpr const char* kKey = "FRAME_RATE_CAP";

  // The stored choice; a stored value that is none of the choices is logged and read as 60.
  static int Stored();
  // Keeps a choice (one of kChoices; anything else is refused and false returned) and saves.
  static bool Store(int cap);
  // The choice after `cap`, round the list.
  static int Next(int cap);
  static std::string Describe(int cap);
  // Paces the engine's real-clock frames by the stored choice and turns the window's vsync on
  // only when uncapped (a cap above the display's rate would otherwise be held to it). Without
  // a window, uncapped keeps 60. While nothing is stored, a window is paced at its display's
  // refresh rate where the display tells one.
  static void Apply(host::Engine& engine);
  // The refresh rate of the display showing `device`'s window; 0 when unknown or implausible.
  static int DisplayRate(host::RenderDevice* device);
  static constexpr int kLowestDisplayRate = 30;
  static constexpr int kHighestDisplayRate = 500;
};
