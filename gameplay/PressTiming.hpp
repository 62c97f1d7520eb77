// How early or late each rated press of the run was: the signed offset from the perfect moment
// in milliseconds, kept in fixed storage so recording a press never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class PressTiming {
 public:
  // Presses kept; a longer run keeps its latest presses.
  static constexpr std::size_t kCapacity = 8192;

  struct Press {
    float offsetMs = 0.0f;  // negative: before the perfect moment (early); positive: late
    std::int8_t rating = 0;
  };

  // The run's record (owned by RunState, so a process reset clears it).
  static PressTiming& Current();

  void Reset();
  // One rated press: the tile centre's distance past the perfect line at the press (board
  // units, negative while the tile has not reached the line) and the board's scroll speed in
  // board units per second. A board that is not moving records nothing.
  void Record(float distancePastLine, float unitsPerSecond, int rating);

  // Presses held (at most kCapacity) and recorded in all.
  std::size_t Count() const { return count_; }
  std::uint64_t Recorded() const { return recorded_; }
  // The i-th held press, oldest first.
  const Press& At(std::size_t i) const;
  // The newest press; only when Count() > 0.
  const Press& Latest() const { return At(count_ - 1); }

  // Presses held by bin: `bins` equal bins over [-rangeMs, +rangeMs]; offsets beyond the range
  // go to the end bins.
  std::vector<int> Histogram(int bins, float rangeMs) const;
  // Mean offset of the held presses (0 without any).
  float MeanMs() const;
  // Held presses before / after the perfect moment by more than `deadZoneMs`.
  int EarlyCount(float deadZoneMs) const;
  int LateCount(float deadZoneMs) const;

 private:
  std::array<Press, kCapacity> presses_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::uint64_t recorded_ = 0;
};
