// The song decoder's rate converter on its own: pitch, level, timing, noise and aliasing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "native/LowLatencyPlayer/Resampler.hpp"

namespace {

std::vector<float> Sine(int rate, double hz, std::int64_t frames, double amp) {
  std::vector<float> v(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t i = 0; i < frames; ++i) {
    const auto s = static_cast<float>(amp * std::sin(2.0 * M_PI * hz * i / rate));
    v[static_cast<std::size_t>(i) * 2] = s;
    v[static_cast<std::size_t>(i) * 2 + 1] = -s;  // the channels stay apart
  }
  return v;
}

// Everything the input makes, silence after it included.
std::vector<std::int16_t> Convert(const std::vector<float>& in, int from, int to) {
  llp::Resampler r(from, to);
  std::vector<std::int16_t> out(in.size() * static_cast<std::size_t>(to) / from + 4096);
  const std::size_t room = out.size() / 2;
  r.Put(in.data(), in.size() / 2);
  std::size_t n = r.Get(out.data(), room);
  r.Flush();
  n += r.Get(out.data() + n * 2, room - n);
  out.resize(n * 2);
  return out;
}

// A least-squares fit of one frequency over the middle half of a channel: the in-phase and
// quadrature amplitudes, and what is left once the fitted sine is taken away (noise, distortion
// and any other frequency).
struct Fit {
  double sine = 0.0, cosine = 0.0, residual = 0.0;
};
Fit FitTone(const std::vector<std::int16_t>& out, int channel, int rate, double hz) {
  const std::size_t n = out.size() / 2, a = n / 4, b = 3 * n / 4;
  double ss = 0, cc = 0, sy = 0, cy = 0;
  for (std::size_t i = a; i < b; ++i) {
    const double t = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
    const double y = out[i * 2 + static_cast<std::size_t>(channel)] / 32768.0;
    ss += std::sin(t) * std::sin(t);
    cc += std::cos(t) * std::cos(t);
    sy += std::sin(t) * y;
    cy += std::cos(t) * y;
  }
  Fit f{sy / ss, cy / cc, 0.0};
  double r = 0.0;
  for (std::size_t i = a; i < b; ++i) {
    const double t = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
    const double y = out[i * 2 + static_cast<std::size_t>(channel)] / 32768.0 -
                     f.sine * std::sin(t) - f.cosine * std::cos(t);
    r += y * y;
  }
  f.residual = std::sqrt(r / static_cast<double>(b - a));
  return f;
}

// A tone keeps its pitch, level and phase (no delay) through the conversion, with the rest at
// least 70 dB down: well under what the previous converter left (30 dB at 15 kHz), near the
// 16-bit floor. Rates that share no small factor take the interpolated-table path.
TEST(Resampler, ToneKeepsPitchLevelAndTimingWithLittleNoise) {
  struct Case {
    int from, to;
    double hz;
    double maxLossDb;
  };
  const Case cases[] = {
      {44100, 48000, 440.0, 0.01},  {44100, 48000, 10000.0, 0.01}, {44100, 48000, 15000.0, 0.05},
      {44100, 48000, 18000.0, 1.0}, {48000, 44100, 440.0, 0.01},   {48000, 44100, 15000.0, 0.05},
      {22050, 48000, 5000.0, 0.01}, {96000, 44100, 10000.0, 0.01}, {8000, 48000, 1000.0, 0.01},
      {44101, 48000, 440.0, 0.01},  {44101, 48000, 12000.0, 0.05}, {48000, 32000, 9000.0, 0.05},
  };
  const double amp = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " +
                 std::to_string(c.hz) + " Hz");
    const std::vector<std::int16_t> out = Convert(Sine(c.from, c.hz, c.from, amp), c.from, c.to);
    ASSERT_GE(static_cast<std::int64_t>(out.size() / 2), c.to);  // one second, and the tail
    for (int ch = 0; ch < 2; ++ch) {
      const double sign = ch == 0 ? 1.0 : -1.0;
      const Fit f = FitTone(out, ch, c.to, c.hz);
      const double level = std::hypot(f.sine, f.cosine);
      EXPECT_LE(20.0 * std::log10(amp / level), c.maxLossDb);
      EXPECT_GE(20.0 * std::log10(level / amp), -c.maxLossDb - 1e-9);
      // In phase with the ideal output: a delay of even a tenth of a frame shows here.
      EXPECT_GT(sign * f.sine, 0.0);
      const double phaseFrames =
          std::atan2(sign * f.cosine, sign * f.sine) / (2.0 * M_PI * c.hz) * c.to;
      EXPECT_NEAR(phaseFrames, 0.0, 0.02);
      EXPECT_GT(20.0 * std::log10(level / std::sqrt(2.0) / f.residual), 70.0);
    }
  }
}

// Going down, what lies above the new rate's half is filtered out, not folded back: the old
// converter let these through at about -5 dB.
TEST(Resampler, DownConversionDoesNotFoldHighTonesBack) {
  for (const double hz : {23000.0, 23500.0}) {
    SCOPED_TRACE(hz);
    const std::vector<std::int16_t> out = Convert(Sine(48000, hz, 48000, 0.5), 48000, 44100);
    const Fit alias = FitTone(out, 0, 44100, 44100.0 - hz);
    EXPECT_LT(20.0 * std::log10(std::hypot(alias.sine, alias.cosine) / 0.5 + 1e-12), -30.0);
  }
}

// The song arrives in whatever blocks the file decodes to and leaves in whatever room there
// is; the result is the same to the bit as in one go.
TEST(Resampler, BlockSizesDoNotChangeTheResult) {
  for (const auto& [from, to] : {std::pair{44100, 48000}, {96000, 44100}, {44101, 48000}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
    std::vector<float> in(static_cast<std::size_t>(from / 2) * 2);
    for (float& s : in) s = noise(random);
    const std::vector<std::int16_t> whole = Convert(in, from, to);

    llp::Resampler r(from, to);
    std::vector<std::int16_t> out(whole.size() + 64);
    std::uniform_int_distribution<std::size_t> size(0, 3000);
    std::size_t put = 0, got = 0;
    while (put < in.size() / 2) {
      const std::size_t n = std::min(size(random), in.size() / 2 - put);
      r.Put(in.data() + put * 2, n);
      put += n;
      got += r.Get(out.data() + got * 2, std::min(size(random), out.size() / 2 - got));
    }
    r.Flush();
    for (int i = 0; i < 100000 && got < whole.size() / 2; ++i) {
      got += r.Get(out.data() + got * 2, std::min(size(random) + 1, out.size() / 2 - got));
    }
    ASSERT_EQ(got, whole.size() / 2);
    EXPECT_EQ(r.Get(out.data() + got * 2, 64), 0u);  // nothing more than in one go
    out.resize(got * 2);
    EXPECT_EQ(out, whole);
  }
}

// A constant stays exact, samples past full scale clip instead of wrapping, and a broken
// float sample gives silence rather than a full-scale click.
TEST(Resampler, ConstantsClippingAndBrokenSamples) {
  struct Case {
    const char* name;
    float value;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"half scale", 0.5f, 16384},
      {"above full scale", 3.0f, 32767},
      {"below full scale", -3.0f, -32768},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> in(48000 * 2, c.value);
    const std::vector<std::int16_t> out = Convert(in, 48000, 44100);
    ASSERT_GE(out.size(), std::size_t{44100} * 2);
    for (std::size_t i = 1000; i < 40000; i += 997) EXPECT_EQ(out[i], c.expected) << i;
  }
}

}  // namespace
