// Offsets of taps from the beats and their robust summary.
#include "calibration/TapCalibration.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/PlayOffset.hpp"

// Gathers taps as signed distances from the metronome's beats and sums them up so that a few stray
// taps hardly matter. AddTap matches a tap to its nearest click and keeps at most one offset for
// each; Find draws the median and spread from them, or says why it cannot. Find changes nothing,
// so it can be asked again as taps come in. Reset sizes the flags AddTap indexes, which is why
// construction runs it too.
TapCalibration::TapCalibration(MetronomeShape shape) : shape_(shape) {
  Reset();
}

void TapCalibration::Reset() {
  offsetsMs_.clear();
  offsetsMs_.reserve(static_cast<std::size_t>(shape_.beats));
  // One flag for every click, count-in included, so a click's number is its index.
  tapped_.assign(static_cast<std::size_t>(shape_.Clicks()), false);
}

void TapCalibration::AddTap(double songSeconds) {
  if (!std::isfinite(songSeconds) || shape_.beatSeconds <= 0.0) return;
  const double beat = (songSeconds - shape_.firstClick) / shape_.beatSeconds;
  const long nearest = std::lround(beat);
  // With the default shape, a tap at 2.56 s lies at beat 4.12 and so belongs to click 4, the first
  // after the count-in. That click sounds at 2.5 s, which makes the offset +60 ms.
  if (nearest < shape_.countIn || nearest >= shape_.Clicks()) return;
  const auto index = static_cast<std::size_t>(nearest);
  if (tapped_[index]) return;
  const double offsetMs = (songSeconds - shape_.ClickTime(static_cast<int>(nearest))) * 1000.0;
  // Beyond the offset the game accepts, the tap belongs to no beat.
  if (std::abs(offsetMs) > PlayOffset::kLimitMs) return;
  // Marked only after the limit check, so a tap that is too far off leaves its beat open for a
  // better one.
  tapped_[index] = true;
  offsetsMs_.push_back(static_cast<float>(offsetMs));
}

// Takes its own copy to sort, so the caller's values keep their order.
float TapCalibration::Median(std::vector<float> values) {
  if (values.empty()) return 0.0f;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n % 2 == 1) return values[n / 2];
  return 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

Result<CalibrationFinding> TapCalibration::Find() const {
  const int taps = CountedTaps();
  if (taps < kMinimumTaps) {
    return Result<CalibrationFinding>::Fail("Only " + std::to_string(taps) +
                                            " taps were on the beat; tap along to at least " +
                                            std::to_string(kMinimumTaps) + " of the clicks");
  }
  CalibrationFinding found;
  found.taps = taps;
  found.offsetMs = Median(offsetsMs_);
  std::vector<float> distances;
  distances.reserve(offsetsMs_.size());
  for (const float o : offsetsMs_) distances.push_back(std::abs(o - found.offsetMs));
  // The median distance from the median. In a short example, offsets 50, 60, 70 and 200 have the
  // median 65; the distances 15, 5, 5 and 135 give a spread of 10, barely touched by the stray
  // 200.
  found.spreadMs = Median(std::move(distances));
  if (found.spreadMs > kWidestSpreadMs) {
    return Result<CalibrationFinding>::Fail(
        "The taps were too uneven to tell an offset; try again, tapping with the clicks");
  }
  return Result<CalibrationFinding>::Ok(found);
}
