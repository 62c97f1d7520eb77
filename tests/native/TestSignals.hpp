// Test audio: writing WAV files, making tones and marked signals, measuring frequency and level.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace test_signals {

inline void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes a 16-bit PCM stereo WAV; `sample(frame, channel)` gives each value.
inline void WriteWav16(const std::filesystem::path& path, int rate, std::int64_t frames,
                       const std::function<std::int16_t(std::int64_t, int)>& sample) {
  std::ofstream out(path, std::ios::binary);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 4);
  out.write("RIFF", 4);
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 2, 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate * 4), 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  std::vector<char> block;
  block.reserve(1 << 16);
  for (std::int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const auto v = static_cast<std::uint16_t>(sample(i, c));
      block.push_back(static_cast<char>(v & 0xFF));
      block.push_back(static_cast<char>(v >> 8));
    }
    if (block.size() >= (1 << 16) - 8) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// A sine of `hz` at `amplitude` (0..1) on both channels.
inline void WriteTone(const std::filesystem::path& path, int rate, double seconds, double hz,
                      double amplitude = 0.5) {
  WriteWav16(path, rate, static_cast<std::int64_t>(seconds * rate), [&](std::int64_t i, int) {
    return static_cast<std::int16_t>(
        std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
  });
}

// Music-like sound: three voices on a chord that changes every second, different per channel.
inline void WriteChords(const std::filesystem::path& path, int rate, double seconds) {
  WriteWav16(path, rate, static_cast<std::int64_t>(seconds * rate), [rate](std::int64_t i, int c) {
    const double t = static_cast<double>(i) / rate;
    const double root = 220.0 * std::pow(2.0, (static_cast<int>(t) % 12) / 12.0);
    const double v = std::sin(2 * M_PI * root * t) + 0.5 * std::sin(2 * M_PI * root * 1.5 * t) +
                     0.3 * std::sin(2 * M_PI * root * (c ? 2.0 : 1.25) * t);
    return static_cast<std::int16_t>(6000.0 * v);
  });
}

// Every frame carries its own index: left = low 16 bits, right = the bits above.
inline void WriteMarkedSignal(const std::filesystem::path& path, int rate, double seconds) {
  WriteWav16(path, rate, static_cast<std::int64_t>(seconds * rate), [](std::int64_t i, int c) {
    if (c == 0) return static_cast<std::int16_t>(static_cast<int>(i & 0xFFFF) - 32768);
    return static_cast<std::int16_t>(i >> 16);
  });
}

// The frame index a marked-signal frame carries (exact for unscaled output).
inline std::int64_t MarkOf(const float* frame) {
  const auto low = static_cast<std::int64_t>(std::lround(frame[0] * 32768.0)) + 32768;
  const auto high = static_cast<std::int64_t>(std::lround(frame[1] * 32768.0));
  return high * 65536 + low;
}

// Encodes a WAV as MP3 with LAME (its tag gives decoders the exact length). False without lame.
inline bool EncodeMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3) {
  const std::string command =
      "lame --quiet --noreplaygain -b 128 '" + wav.string() + "' '" + mp3.string() + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(mp3);
}

// Left channel of interleaved stereo.
inline std::vector<float> LeftChannel(const std::vector<float>& stereo, std::size_t from = 0) {
  std::vector<float> mono;
  for (std::size_t i = from * 2; i + 1 < stereo.size(); i += 2) mono.push_back(stereo[i]);
  return mono;
}

// The frequency in [lo, hi] Hz (1 Hz steps) with the most energy, by a Goertzel scan over the
// last 16384 samples at most.
inline double DominantFrequency(const std::vector<float>& all, int rate, double lo, double hi) {
  const std::size_t keep = std::min<std::size_t>(all.size(), 16384);
  const std::vector<float> mono(all.end() - static_cast<std::ptrdiff_t>(keep), all.end());
  double best = lo, bestPower = -1.0;
  for (double f = lo; f <= hi; f += 1.0) {
    const double w = 2.0 * M_PI * f / rate, coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
      // A Hann window keeps neighbouring bins apart.
      const double win = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (mono.size() - 1));
      const double s = mono[i] * win + coeff * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

inline double Rms(const std::vector<float>& samples, std::size_t from = 0,
                  std::size_t to = static_cast<std::size_t>(-1)) {
  to = std::min(to, samples.size());
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

}  // namespace test_signals
