// Hann-windowed real FFT of one frame and the magnitudes of its single-sided spectrum.
#include "analysis/FrameMagnitudes.hpp"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// Holds the kiss_fft types here so that the header does not need the library's include. The
// destructor releases the configuration, also when the constructor throws after allocating it.
struct FrameMagnitudes::Plan {
  kiss_fftr_cfg cfg = nullptr;
  std::vector<kiss_fft_cpx> out;
  ~Plan() { kiss_fftr_free(cfg); }
};

FrameMagnitudes::FrameMagnitudes(int size) : size_(size), plan_(std::make_unique<Plan>()) {
  if (size < 2 || size % 2 != 0) throw std::invalid_argument("FFT size must be even");
  window_.resize(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    // Dividing by N rather than N - 1 makes the window periodic: for N = 4 it is 0, 0.5, 1, 0.5.
    window_[static_cast<std::size_t>(i)] =
        0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / static_cast<double>(size)));
  }
  in_.resize(static_cast<std::size_t>(size));
  // The 0 selects the forward transform, and the null buffer arguments make the library allocate
  // the memory that Plan frees.
  plan_->cfg = kiss_fftr_alloc(size, 0, nullptr, nullptr);
  if (plan_->cfg == nullptr) throw std::runtime_error("cannot set up the FFT");
  plan_->out.resize(static_cast<std::size_t>(Bins()));
}

// Defaulted here because unique_ptr needs the complete Plan type to delete it.
FrameMagnitudes::~FrameMagnitudes() = default;

void FrameMagnitudes::Transform(std::span<const float> frame) {
  const std::size_t n = static_cast<std::size_t>(size_);
  for (std::size_t i = 0; i < n; ++i) {
    // A short frame is padded with zeros, and samples past N are ignored.
    const double x = i < frame.size() ? static_cast<double>(frame[i]) : 0.0;
    in_[i] = static_cast<float>(x * window_[i]);
  }
  // Overwrites the object's own buffers, so one instance must not serve two threads at once.
  kiss_fftr(plan_->cfg, in_.data(), plan_->out.data());
}

void FrameMagnitudes::Compute(std::span<const float> frame, std::span<float> out) {
  Transform(frame);
  // A shorter `out` receives only the lowest bins; entries beyond Bins() are left untouched.
  const std::size_t bins = std::min(out.size(), plan_->out.size());
  for (std::size_t k = 0; k < bins; ++k) {
    const kiss_fft_cpx c = plan_->out[k];
    out[k] = std::sqrt(c.r * c.r + c.i * c.i);
  }
}

void FrameMagnitudes::ComputePower(std::span<const float> frame, std::span<float> out) {
  Transform(frame);
  const std::size_t bins = std::min(out.size(), plan_->out.size());
  for (std::size_t k = 0; k < bins; ++k) {
    const kiss_fft_cpx c = plan_->out[k];
    out[k] = c.r * c.r + c.i * c.i;
  }
}
