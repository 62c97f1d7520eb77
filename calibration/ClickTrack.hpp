// The metronome the calibration plays through the song player: a WAV of short clicks (higher
// for the count-in) made once and kept in the data folder.
#pragma once

#include <filesystem>
#include <string>

#include "calibration/Types.hpp"
#include "util/Result.hpp"

class ClickTrack {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr double kClickSeconds = 0.03;
  // Silence after the last click, so the song does not end on it.
  static constexpr double kTailSeconds = 1.0;

  // The WAV file's bytes (16-bit stereo).
  static std::string Render(const MetronomeShape& shape);
  // Writes it as `calibration-clicks.wav` in the data folder (again only when its bytes
  // changed) and answers its path, or why it could not be written.
  static Result<std::filesystem::path> Ensure(const MetronomeShape& shape);
};
