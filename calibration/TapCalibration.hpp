// Turns taps along a metronome into the player's offset: each tap's distance from the nearest
// beat (count-in clicks left out), their median, and the spread around it.
#pragma once

#include <vector>

#include "calibration/Types.hpp"
#include "util/Result.hpp"

class TapCalibration {
 public:
  // Fewer counted taps than this give no finding.
  static constexpr int kMinimumTaps = 8;
  // A spread above this means the taps did not follow the clicks.
  static constexpr float kWidestSpreadMs = 80.0f;

  explicit TapCalibration(MetronomeShape shape = {});

  // A tap at this song time (seconds). Taps far from every beat, during the count-in, or a
  // second tap on a beat already tapped are not counted.
  void AddTap(double songSeconds);
  void Reset();
  int CountedTaps() const { return static_cast<int>(offsetsMs_.size()); }
  const MetronomeShape& shape() const { return shape_; }

  // The median offset and the spread, or why the taps give none.
  Result<CalibrationFinding> Find() const;

  // The median of `values` (the mean of the middle two for an even count); 0 when empty.
  static float Median(std::vector<float> values);

 private:
  MetronomeShape shape_;
  std::vector<float> offsetsMs_;
  std::vector<bool> tapped_;
};
