// The run's press timing record.
#include "gameplay/PressTiming.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/RunState.hpp"

// Records rated presses in a ring and works out statistics from those still held. first_ marks the
// oldest press and At counts on from it, so readers see them in the order recorded, even after the
// ring has wrapped.
PressTiming& PressTiming::Current() {
  return RunState::Instance().pressTiming;
}

void PressTiming::Reset() {
  // The old entries stay in the array; a zero count_ puts them out of reach.
  first_ = 0;
  count_ = 0;
  recorded_ = 0;
}

void PressTiming::Record(float distancePastLine, float unitsPerSecond, int rating) {
  // Written as a negated comparison so that a NaN speed is rejected too.
  if (!(unitsPerSecond > 0.0f) || !std::isfinite(distancePastLine)) return;
  Press press;
  // 30 units past the line at 600 units per second is 50 ms late.
  press.offsetMs = distancePastLine / unitsPerSecond * 1000.0f;
  press.rating = static_cast<std::int8_t>(rating);
  if (count_ < kCapacity) {
    presses_[(first_ + count_) % kCapacity] = press;
    ++count_;
  } else {
    // When full, the oldest press is overwritten and first_ moves to the next oldest.
    presses_[first_] = press;
    first_ = (first_ + 1) % kCapacity;
  }
  ++recorded_;
}

const PressTiming::Press& PressTiming::At(std::size_t i) const {
  return presses_[(first_ + i) % kCapacity];
}

std::vector<int> PressTiming::Histogram(int bins, float rangeMs) const {
  std::vector<int> out(static_cast<std::size_t>(std::max(bins, 1)), 0);
  const float range = rangeMs > 0.0f ? rangeMs : 1.0f;
  const int n = static_cast<int>(out.size());
  for (std::size_t i = 0; i < count_; ++i) {
    // With 10 bins and a range of 100, an offset of 25 gives t = 0.625 and bin 6; an offset of 100
    // gives 10, clamped to 9.
    const float t = (At(i).offsetMs + range) / (2.0f * range);
    const int bin = std::clamp(static_cast<int>(std::floor(t * static_cast<float>(n))), 0, n - 1);
    ++out[static_cast<std::size_t>(bin)];
  }
  return out;
}

float PressTiming::MeanMs() const {
  if (count_ == 0) return 0.0f;
  double sum = 0.0;
  for (std::size_t i = 0; i < count_; ++i) sum += At(i).offsetMs;
  return static_cast<float>(sum / static_cast<double>(count_));
}

int PressTiming::EarlyCount(float deadZoneMs) const {
  int n = 0;
  // An offset exactly on the dead zone's edge counts as neither early nor late.
  for (std::size_t i = 0; i < count_; ++i) n += At(i).offsetMs < -deadZoneMs ? 1 : 0;
  return n;
}

int PressTiming::LateCount(float deadZoneMs) const {
  int n = 0;
  for (std::size_t i = 0; i < count_; ++i) n += At(i).offsetMs > deadZoneMs ? 1 : 0;
  return n;
}
