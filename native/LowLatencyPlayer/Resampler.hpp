// Rate conversion of stereo float frames into 16-bit frames: a polyphase Kaiser-windowed sinc
// with its coefficients precomputed once per pair of rates, fed and drained in any block sizes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "native/LowLatencyPlayer/SongDecoder.hpp"

namespace llp {

class Resampler {
  using V = float __attribute__((vector_size(16)));  // two stereo frames

 public:
  // Taps per output frame when the rate goes up; going down widens the filter by the ratio so
  // the cut-off moves with the lower rate and nothing folds back.
  static constexpr int kTaps = 24;
  static constexpr int kMaxTaps = 512;
  // Rate pairs needing more phases than this interpolate between neighbouring rows.
  static constexpr std::int64_t kMaxPhases = 4096;

  Resampler(int fromRate, int toRate) {
    const std::int64_t g = std::gcd<std::int64_t>(fromRate, toRate);
    step_ = fromRate / g;
    phases_ = toRate / g;
    stepWhole_ = step_ / phases_;
    stepFrac_ = step_ % phases_;
    const double ratio = static_cast<double>(fromRate) / toRate;
    const double widen = std::max(1.0, ratio);
    // A multiple of eight: the dot product takes two frames a vector, four vectors a step.
    taps_ = std::min(kMaxTaps, 8 * static_cast<int>(std::ceil(kTaps * widen / 8.0)));
    // The pass band ends a little short of the lower rate's half, where the window's transition
    // band fits before it.
    cutoff_ = 0.92 / widen;
    exact_ = phases_ <= kMaxPhases;
    rows_ = exact_ ? phases_ : kMaxPhases + 1;
    table_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(taps_) * 2);
    for (std::int64_t r = 0; r < rows_; ++r) {
      const double frac = exact_ ? static_cast<double>(r) / static_cast<double>(phases_)
                                 : static_cast<double>(r) / static_cast<double>(kMaxPhases);
      FillRow(frac, table_.data() + r * taps_ * 2);
    }
    // The history starts with silence before the song, so the first output sits on frame 0.
    buffer_.assign(static_cast<std::size_t>(taps_ / 2 - 1) * 2, 0.0f);
  }

  int taps() const { return taps_; }

  // Queues interleaved stereo frames.
  void Put(const float* in, std::size_t frames) {
    buffer_.insert(buffer_.end(), in, in + frames * 2);
  }
  // The same from 16-bit frames, converted on the way in.
  void Put(const std::int16_t* in, std::size_t frames) {
    const std::size_t at = buffer_.size();
    buffer_.resize(at + frames * 2);
    PcmToFloat(in, buffer_.data() + at, frames * 2);
  }

  // Writes up to `maxFrames` output frames that the queued input fully determines; returns how
  // many.
  std::size_t Get(std::int16_t* out, std::size_t maxFrames) {
    const std::int64_t have = static_cast<std::int64_t>(buffer_.size() / 2);
    // Locals, so the loop keeps its state in registers while it stores the output.
    std::int64_t first = base_ - consumed_, num = num_;
    const std::int64_t stepWhole = stepWhole_, stepFrac = stepFrac_, phases = phases_;
    const std::int64_t rowSize = static_cast<std::int64_t>(taps_) * 2;
    const float* const history = buffer_.data();
    const float* const table = table_.data();
    std::size_t done = 0;
    // Output k sits at input position base_ + num_ / phases_; its taps start taps/2 - 1 frames
    // before, which the silence in front of the history accounts for.
    if (exact_ && taps_ == kTaps) {
      for (; done < maxFrames && first + kTaps <= have; ++done) {
        ToPcm(DotN<kTaps>(table + num * rowSize, history + first * 2, 0), out + done * 2);
        // No division per frame: the step's whole and fractional parts are kept apart.
        first += stepWhole;
        num += stepFrac;
        if (num >= phases) {
          num -= phases;
          ++first;
        }
      }
    } else {
      for (; done < maxFrames && first + taps_ <= have; ++done) {
        const float* in = history + first * 2;
        V v;
        if (exact_) {
          v = DotN<0>(table + num * rowSize, in, taps_ * 2);
        } else {
          const double pos = static_cast<double>(num) * kMaxPhases / static_cast<double>(phases);
          const auto row = static_cast<std::int64_t>(pos);
          const auto w = static_cast<float>(pos - static_cast<double>(row));
          const V a = DotN<0>(table + row * rowSize, in, taps_ * 2);
          const V b = DotN<0>(table + (row + 1) * rowSize, in, taps_ * 2);
          v = a + w * (b - a);
        }
        ToPcm(v, out + done * 2);
        first += stepWhole;
        num += stepFrac;
        if (num >= phases) {
          num -= phases;
          ++first;
        }
      }
    }
    num_ = num;
    base_ = consumed_ + first;
    // Drops the history no later output reaches.
    const std::int64_t spent = std::min(first, have);
    if (spent > 0) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + spent * 2);
      consumed_ += spent;
    }
    return done;
  }

  // Silence after the song, so its last frames can be computed.
  void Flush() { buffer_.insert(buffer_.end(), static_cast<std::size_t>(taps_) * 2, 0.0f); }

 private:
  void FillRow(double frac, float* row) const {
    // Tap j weighs input frame (k - taps/2 + 1 + j) for an output at k + frac.
    const double half = taps_ / 2.0;
    const double beta = 8.0;  // about 80 dB down in the stop band
    double sum = 0.0;
    std::vector<double> h(static_cast<std::size_t>(taps_));
    for (int j = 0; j < taps_; ++j) {
      const double d = frac + half - 1.0 - j;
      const double x = cutoff_ * d;
      const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      const double u = d / half;
      const double window =
          std::abs(u) >= 1.0 ? 0.0 : BesselI0(beta * std::sqrt(1.0 - u * u)) / BesselI0(beta);
      h[static_cast<std::size_t>(j)] = sinc * window;
      sum += h[static_cast<std::size_t>(j)];
    }
    // Unity gain at DC for every phase, so a constant stays constant.
    for (int j = 0; j < taps_; ++j) {
      const auto c = static_cast<float>(h[static_cast<std::size_t>(j)] / sum);
      row[2 * j] = c;
      row[2 * j + 1] = c;
    }
  }

  // FloatToPcm on lanes 0 and 1, without a branch or a library call per sample.
  static void ToPcm(V v, std::int16_t* out) {
#if defined(__SSE2__)
    __m128 x = _mm_mul_ps(v, _mm_set1_ps(32768.0f));
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));  // NaN becomes silence
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    const __m128i i = _mm_cvtps_epi32(x);  // rounds to nearest, as lrintf does
    out[0] = static_cast<std::int16_t>(_mm_cvtsi128_si32(i));
    out[1] = static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)));
#else
    out[0] = FloatToPcm(v[0]);
    out[1] = FloatToPcm(v[1]);
#endif
  }

  static double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
      term *= (x / (2.0 * k)) * (x / (2.0 * k));
      sum += term;
      if (term < sum * 1e-17) break;
    }
    return sum;
  }

  // Coefficients are stored twice each, so both channels run in the same vector lanes; four
  // sums keep the adds from waiting on each other. Lanes 0 and 1 of the result are the left and
  // right output.
  template <int kN>
  static V DotN(const float* c, const float* in, int n) {
    V s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    if constexpr (kN > 0) n = kN * 2;
    for (int i = 0; i < n; i += 16) {
      V c0, c1, c2, c3, x0, x1, x2, x3;
      std::memcpy(&c0, c + i, sizeof c0);
      std::memcpy(&c1, c + i + 4, sizeof c1);
      std::memcpy(&c2, c + i + 8, sizeof c2);
      std::memcpy(&c3, c + i + 12, sizeof c3);
      std::memcpy(&x0, in + i, sizeof x0);
      std::memcpy(&x1, in + i + 4, sizeof x1);
      std::memcpy(&x2, in + i + 8, sizeof x2);
      std::memcpy(&x3, in + i + 12, sizeof x3);
      s0 += c0 * x0;
      s1 += c1 * x1;
      s2 += c2 * x2;
      s3 += c3 * x3;
    }
    const V s = (s0 + s1) + (s2 + s3);
    return s + V{s[2], s[3], s[0], s[1]};
  }
  std::int64_t step_ = 1, phases_ = 1;  // input frames per output, as a fraction step_/phases_
  std::int64_t stepWhole_ = 0, stepFrac_ = 1;
  int taps_ = kTaps;
  double cutoff_ = 1.0;
  bool exact_ = true;
  std::int64_t rows_ = 1;
  std::vector<float> table_;   // rows_ rows of taps_ stereo-duplicated coefficients
  std::vector<float> buffer_;  // queued input frames, interleaved
  std::int64_t consumed_ = 0;  // input frames dropped from the front of buffer_ (incl. silence)
  std::int64_t base_ = 0;      // first tap of the next output, in buffer_ counting from the start
  std::int64_t num_ = 0;       // the next output's phase, in 1/phases_ frames
};

}  // namespace llp
