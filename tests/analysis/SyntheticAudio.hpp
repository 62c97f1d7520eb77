// Made-up songs for the analysis tests: clicks and tones at known sample positions, and WAV bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/Types.hpp"

namespace synth {

constexpr int kRate = 44100;
constexpr int kFrame = 1024;  // the level detector's frame

// Seconds of the start of frame k.
inline double FrameTime(int k, int rate = kRate) {
  return static_cast<double>(k) * kFrame / rate;
}

inline DecodedAudio Silence(double seconds, int channels = 1, int rate = kRate) {
  DecodedAudio a;
  a.name = "synthetic";
  a.channels = channels;
  a.sampleRate = rate;
  a.samples.assign(static_cast<std::size_t>(std::lround(seconds * rate)) * channels, 0.0f);
  return a;
}

// A 5 ms burst of a few partials dying away fast, from sample `at` on, added to every channel.
inline void AddClick(DecodedAudio& a, std::int64_t at, float level = 0.8f) {
  const int length = a.sampleRate / 200;
  for (int i = 0; i < length; ++i) {
    const std::int64_t s = at + i;
    if (s >= a.Frames()) break;
    const double t = static_cast<double>(i) / a.sampleRate;
    const double v = level * std::exp(-t * 900.0) *
                     (std::sin(2 * std::numbers::pi * 1500 * t) +
                      0.5 * std::sin(2 * std::numbers::pi * 4100 * t) +
                      0.3 * std::sin(2 * std::numbers::pi * 9300 * t));
    for (int c = 0; c < a.channels; ++c) {
      a.samples[static_cast<std::size_t>(s * a.channels + c)] += static_cast<float>(v);
    }
  }
}

// A steady sine from sample `from` to `to`, starting at once and fading out over its last 100 ms
// (a sudden stop would itself sound like a click).
inline void AddTone(DecodedAudio& a, std::int64_t from, std::int64_t to, double hz = 440.0,
                    float level = 0.5f) {
  const std::int64_t fade = a.sampleRate / 10;
  for (std::int64_t s = from; s < to && s < a.Frames(); ++s) {
    const double t = static_cast<double>(s - from) / a.sampleRate;
    const double gain = to - s < fade ? static_cast<double>(to - s) / fade : 1.0;
    const auto v = static_cast<float>(level * gain * std::sin(2 * std::numbers::pi * hz * t));
    for (int c = 0; c < a.channels; ++c)
      a.samples[static_cast<std::size_t>(s * a.channels + c)] += v;
  }
}

// 16-bit PCM WAV bytes of `a`.
inline std::vector<std::uint8_t> WavBytes(const DecodedAudio& a) {
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const auto bytes = static_cast<std::uint32_t>(a.samples.size() * 2);
  tag("RIFF");
  u32(36 + bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(a.channels));
  u32(static_cast<std::uint32_t>(a.sampleRate));
  u32(static_cast<std::uint32_t>(a.sampleRate * a.channels * 2));
  u16(static_cast<std::uint16_t>(a.channels * 2));
  u16(16);
  tag("data");
  u32(bytes);
  for (float x : a.samples) {
    const float c = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(c * 32767.0f))));
  }
  return out;
}

}  // namespace synth
