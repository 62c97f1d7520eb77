// Hann-windowed real FFT of one frame and the magnitudes of its single-sided spectrum.
#pragma once

#include <memory>
#include <span>
#include <vector>

class FrameMagnitudes {
 public:
  // `size` N must be even and at least 2: N samples in, N / 2 + 1 magnitudes out.
  explicit FrameMagnitudes(int size);
  ~FrameMagnitudes();
  FrameMagnitudes(const FrameMagnitudes&) = delete;
  FrameMagnitudes& operator=(const FrameMagnitudes&) = delete;

  int Size() const { return size_; }
  int Bins() const { return size_ / 2 + 1; }
  // Windows `frame` (N samples) and writes |X[k]| for k = 0..N/2 into `out` (Bins() entries).
  // Allocates nothing.
  void Compute(std::span<const float> frame, std::span<float> out);
  // The same, returning the squared magnitudes (no square root), for detectors that take logs.
  void ComputePower(std::span<const float> frame, std::span<float> out);

 private:
  void Transform(std::span<const float> frame);

  int size_;
  std::vector<double> window_;  // periodic Hann over the N points of a frame
  std::vector<float> in_;
  struct Plan;
  std::unique_ptr<Plan> plan_;
};
