// The levels the onset analysis makes, fixed to the bit: every frame record and every tile of the
// pack's songs and of a long made-up stereo song, by both detectors, from the song file and from
// samples in memory. A change to how the samples reach the detectors must not move any of them;
// and a long song file is analysed without ever being held whole.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "analysis/AudioFileDecoder.hpp"
#include "analysis/LevelAnalyzer.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSongs = fs::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs";

// FNV-1a over 32-bit words.
struct Hash {
  std::uint64_t value = 1469598103934665603ull;
  void Add(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      value ^= (word >> (8 * i)) & 0xFFu;
      value *= 1099511628211ull;
    }
  }
  void Add(float f) { Add(std::bit_cast<std::uint32_t>(f)); }
};

struct Fingerprint {
  std::size_t frames = 0;
  std::size_t tiles = 0;
  std::uint64_t frameHash = 0;  // every field of every frame record
  std::uint64_t tileHash = 0;   // start, type and duration of every tile
  bool operator==(const Fingerprint&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fingerprint& f) {
  char text[128];
  std::snprintf(text, sizeof text, "{%zu, %zu, 0x%016llxull, 0x%016llxull}", f.frames, f.tiles,
                static_cast<unsigned long long>(f.frameHash),
                static_cast<unsigned long long>(f.tileHash));
  return out << text;
}

Fingerprint Take(const LevelAnalyzer& a, const SongTileData& data) {
  Fingerprint f;
  Hash frames;
  for (const SpectralFluxInfo& s : a.analyzer->spectralFluxSamples) {
    frames.Add(s.time);
    frames.Add(s.spectralFlux);
    frames.Add(s.threshold);
    frames.Add(s.prunedSpectralFlux);
    frames.Add(s.magnitude);
    frames.Add(static_cast<std::uint32_t>(s.isPeak));
  }
  Hash tiles;
  for (const TileData& t : data.titledata) {
    tiles.Add(t.startTime);
    tiles.Add(t.duration);
    tiles.Add(static_cast<std::uint32_t>(t.type));
  }
  f.frames = a.analyzer->spectralFluxSamples.size();
  f.tiles = data.titledata.size();
  f.frameHash = frames.value;
  f.tileHash = tiles.value;
  return f;
}

// The file analysed on the worker, as the level loader starts it; waits at most two minutes.
Fingerprint FromFile(const fs::path& path, OnsetMethod method) {
  LevelAnalyzer a;
  auto holder = std::make_shared<SongTileData>();
  a.AnalyzeFile(path, holder, method);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (a.State() == AnalysisState::Running && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(a.State(), AnalysisState::Done) << a.ErrorText();
  return Take(a, *holder);
}

// The same song decoded first and handed over as samples.
Fingerprint FromSamples(const fs::path& path, OnsetMethod method) {
  Result<DecodedAudio> audio = AudioFileDecoder::DecodeFile(path);
  EXPECT_TRUE(audio) << audio.Error();
  if (!audio) return {};
  LevelAnalyzer a;
  a.onsetMethod = method;
  const Result<SongTileData> data = a.AnalyzeNow(std::move(audio).Value());
  EXPECT_TRUE(data) << data.Error();
  return data ? Take(a, *data) : Fingerprint{};
}

// Sixteen minutes of stereo at 16 kHz, written as 16-bit WAV a second at a time: clicks at
// seeded random moments, some left or right only, and held tones of two to four seconds (long
// tiles), over a quiet hum that differs between the channels.
void WriteLongSong(const fs::path& path) {
  constexpr int kRate = 16000;
  constexpr int kSeconds = 16 * 60;
  const std::uint32_t dataBytes = kRate * kSeconds * 2 * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);

  struct Event {
    std::int64_t start;
    std::int64_t length;
    double hz;
    float left, right;
    bool tone;
  };
  std::vector<Event> events;
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  for (double t = 0.5; t < kSeconds - 5;) {
    const bool tone = next() < 0.15;
    const double side = next();
    const float left = side < 0.15 ? 0.0f : 0.7f, right = side > 0.85 ? 0.0f : 0.7f;
    const double hz = 200.0 + 1800.0 * next();
    const double seconds = tone ? 2.0 + 2.0 * next() : 0.005;
    events.push_back({static_cast<std::int64_t>(t * kRate),
                      static_cast<std::int64_t>(seconds * kRate), hz, left, right, tone});
    t += (tone ? seconds : 0.0) + 0.15 + 1.2 * next();
  }
  std::vector<char> block(kRate * 4);
  std::size_t first = 0;
  for (int second = 0; second < kSeconds; ++second) {
    for (int i = 0; i < kRate; ++i) {
      const std::int64_t s = static_cast<std::int64_t>(second) * kRate + i;
      const double time = static_cast<double>(s) / kRate;
      double l = 0.01 * std::sin(2 * std::numbers::pi * 50 * time);
      double r = 0.01 * std::sin(2 * std::numbers::pi * 60 * time);
      while (first < events.size() && events[first].start + events[first].length < s) ++first;
      for (std::size_t e = first; e < events.size() && events[e].start <= s; ++e) {
        const Event& ev = events[e];
        if (s >= ev.start + ev.length) continue;
        const double u = static_cast<double>(s - ev.start) / kRate;
        const double v = ev.tone
                             ? 0.4 * std::sin(2 * std::numbers::pi * ev.hz * u) *
                                   std::min(1.0, (ev.start + ev.length - s) / 1600.0)
                             : std::exp(-u * 900.0) * std::sin(2 * std::numbers::pi * ev.hz * u);
        l += ev.left * v;
        r += ev.right * v;
      }
      auto put = [&](std::size_t at, double x) {
        const auto q = static_cast<std::int16_t>(std::lrint(std::clamp(x, -1.0, 1.0) * 32767.0));
        block[at] = static_cast<char>(q & 0xFF);
        block[at + 1] = static_cast<char>((q >> 8) & 0xFF);
      };
      put(static_cast<std::size_t>(i) * 4, l);
      put(static_cast<std::size_t>(i) * 4 + 2, r);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

struct Case {
  const char* song;  // a pack song, or "long" for the made-up one
  OnsetMethod method;
  Fingerprint expected;
};

// Taken from the analysis as it was when every song was decoded whole and mixed down at once.
const Case kCases[] = {
    {"lullaby", OnsetMethod::Spectral, {3797, 201, 0x01fc840bab667bcbull, 0x3fdec8adb5cbe06aull}},
    {"lullaby", OnsetMethod::Fine, {8817, 203, 0x3d82d944c15c8af8ull, 0x61c77af891794e50ull}},
    {"canond", OnsetMethod::Spectral, {4227, 144, 0x9ece97b4ea618528ull, 0xa431d2ee82aace41ull}},
    {"canond", OnsetMethod::Fine, {9817, 145, 0x78b219aba5a3df5dull, 0x31a41d060fa3ebf1ull}},
    {"entertainer",
     OnsetMethod::Spectral,
     {3668, 199, 0x84b011a598c188d6ull, 0xd205a335f882b543ull}},
    {"entertainer", OnsetMethod::Fine, {8519, 207, 0x2903ffb00719430bull, 0xb30c4777f8b25fe3ull}},
    {"furelise", OnsetMethod::Spectral, {2710, 238, 0x4a3966915afb7371ull, 0x120faf79c6efbf50ull}},
    {"furelise", OnsetMethod::Fine, {6293, 225, 0x099498f4ad357e98ull, 0x23f9c5f0f82f9ea4ull}},
    {"greensleeves",
     OnsetMethod::Spectral,
     {3828, 150, 0x2ec6cf6b09db2e95ull, 0x07ccf476091fc96eull}},
    {"greensleeves", OnsetMethod::Fine, {8890, 151, 0x80f3c6cd6c15b9bdull, 0x78dc6d1adb9323dbull}},
    {"jinglebells",
     OnsetMethod::Spectral,
     {3979, 246, 0x2b5b4d622cd0ddd7ull, 0x36f165a3cf0792bbull}},
    {"jinglebells", OnsetMethod::Fine, {9241, 261, 0x2e1a4f9776e6fef9ull, 0x811f3e8c934fb32eull}},
    {"merrychristmas",
     OnsetMethod::Spectral,
     {4246, 240, 0x1d8012489c9cb2d8ull, 0x4504418f5d2a0ff4ull}},
    {"merrychristmas",
     OnsetMethod::Fine,
     {9861, 244, 0x768c8076ae4d414bull, 0x8b305faf73ae4461ull}},
    {"minuetg", OnsetMethod::Spectral, {3339, 206, 0xfc2f9f27b97dbc43ull, 0xec2418a476c937c4ull}},
    {"minuetg", OnsetMethod::Fine, {7754, 209, 0xb16527d0ae823489ull, 0xa3553ba93ded5af7ull}},
    {"mountainking",
     OnsetMethod::Spectral,
     {2767, 188, 0x144d939d94ff87ffull, 0x7cceb0ccc85aa596ull}},
    {"mountainking", OnsetMethod::Fine, {6426, 183, 0x0d1b4a4d31d31985ull, 0x3db5e7fe3e248c07ull}},
    {"odetojoy", OnsetMethod::Spectral, {4632, 255, 0xb964efc7458768f5ull, 0x453d810e98913db8ull}},
    {"odetojoy", OnsetMethod::Fine, {10758, 262, 0xa67637083d57c665ull, 0x76b3ef40e4c53f83ull}},
    {"turkishmarch",
     OnsetMethod::Spectral,
     {2744, 211, 0x72d1ee723e046ed0ull, 0x87cdc6adc3b234d0ull}},
    {"turkishmarch", OnsetMethod::Fine, {6373, 214, 0x7fdd8e808f06e066ull, 0x7d582e37afcb404bull}},
    {"twinkle", OnsetMethod::Spectral, {3113, 140, 0x678f032ffa749ff5ull, 0x63d16c2d04d64ce9ull}},
    {"twinkle", OnsetMethod::Fine, {7230, 140, 0xfd97d1cc029720a7ull, 0x732120aee21450b7ull}},
    {"long", OnsetMethod::Spectral, {15000, 644, 0x57c197dbbdf75190ull, 0x0da8e97c622b78bbull}},
    {"long", OnsetMethod::Fine, {96000, 773, 0x381f61eeea03ba5aull, 0x9aab08750d807f46ull}},
};

class AnalysisResults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(testing_support::MakeTempFolder("analysis-results"));
    WriteLongSong(*folder_ / "long.wav");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder_, ec);
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path Path(const char* song) {
    return std::string(song) == "long" ? *folder_ / "long.wav"
                                       : kSongs / (std::string(song) + ".mp3");
  }
  static fs::path* folder_;
};

fs::path* AnalysisResults::folder_ = nullptr;

}  // namespace

TEST_F(AnalysisResults, EverySongKeepsItsFramesAndTilesFromTheFileAndFromSamples) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.song) + " " + ToString(c.method));
    const Fingerprint file = FromFile(Path(c.song), c.method);
    EXPECT_GT(file.tiles, 0u);
    EXPECT_EQ(file, c.expected);
    // The long song is only analysed from its file, as the player's own music is.
    if (std::string(c.song) != "long") {
      EXPECT_EQ(FromSamples(Path(c.song), c.method), c.expected);
    }
  }
}

TEST_F(AnalysisResults, ALongSongFileIsAnalysedInBoundedMemory) {
  // Decoded whole, the sixteen minutes would take 123 MB as floats and 61 MB more mixed down.
  for (const OnsetMethod method : {OnsetMethod::Spectral, OnsetMethod::Fine}) {
    SCOPED_TRACE(ToString(method));
    testing_support::AllocationCounter::Start();
    const Fingerprint f = FromFile(Path("long"), method);
    testing_support::AllocationCounter::Stop();
    EXPECT_GT(f.tiles, 0u);
    // The frame records, the tiles and a few blocks of samples.
    const long long allowed =
        static_cast<long long>(f.frames * sizeof(SpectralFluxInfo) + f.tiles * sizeof(TileData)) +
        (4ll << 20);
    EXPECT_LE(testing_support::AllocationCounter::PeakBytes(), allowed);
  }
}
