// The player's audio/visual offset per sound output, as the calibration stored it: how late
// their presses land after what they hear and see. The board rates presses and draws the
// perfect line that much later.
#pragma once

#include <string>
#include <string_view>

class PlayOffset {
 public:
  // The offset is kept within this many milliseconds either way.
  static constexpr float kLimitMs = 200.0f;

  // The sound output the song plays through ("driver:device"), read once and kept.
  static std::string OutputDevice();
  // Forgets the kept device name (a test, or an output change).
  static void ForgetDevice();
  // Settings keys of a device's offset and spread (milliseconds).
  static std::string OffsetKey(std::string_view device);
  static std::string SpreadKey(std::string_view device);

  // The current device's offset (0 when never calibrated), within the limit.
  static float Milliseconds();
  static float Seconds() { return Milliseconds() / 1000.0f; }
  // The spread of the taps of the last calibration; negative when the offset was set by hand
  // or never measured.
  static float SpreadMilliseconds();
  // Stores the current device's offset (clamped to the limit) and its spread, and saves.
  static void Store(float offsetMs, float spreadMs);
};
