// Fuzz target: any bytes through the WAV reader, and what it reads through the onset analysis.
// Besides the sanitizers it checks what every read and every level must satisfy.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "analysis/LevelAnalyzer.hpp"
#include "analysis/WavReader.hpp"
#include "host/core/Log.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Longer songs only cost time: the reader is what is fuzzed, the analysis checked on the way.
constexpr std::int64_t kMaxAnalysedFrames = 44100 * 4;

void CheckLevel(const SongTileData& level, double seconds) {
  float last = -1.0f;
  for (const TileData& t : level.titledata) {
    Require(t.type == TileType::Normal || t.type == TileType::LongNote);
    Require(std::isfinite(t.startTime) && t.startTime >= 0.0f && t.startTime <= seconds);
    Require(t.startTime > last);
    Require(t.type == TileType::LongNote || t.duration == 0.0f);
    last = t.startTime;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<DecodedAudio> r = WavReader::Read(std::span<const std::uint8_t>(data, size), "fuzz.wav");
  Require(r.IsOk() == r.Error().empty());
  if (!r) return 0;
  DecodedAudio& a = r.Value();
  Require(a.channels >= 1 && a.channels <= 8);
  Require(a.sampleRate >= 1000 && a.sampleRate <= 384000);
  Require(!a.samples.empty() && a.samples.size() % static_cast<std::size_t>(a.channels) == 0);
  Require(a.samples.size() <= size);  // a sample takes at least one byte of the file
  for (float s : a.samples) Require(std::isfinite(s) && std::fabs(s) <= 16.0f);
  if (a.Frames() > kMaxAnalysedFrames) return 0;

  const double seconds = a.Length();
  for (OnsetMethod method : {OnsetMethod::Spectral, OnsetMethod::Fine}) {
    LevelAnalyzer analyzer;
    analyzer.onsetMethod = method;
    const Result<SongTileData> level = analyzer.AnalyzeNow(a);
    Require(level.IsOk());
    CheckLevel(*level, seconds);
    Require(analyzer.HeldSampleBytes() == 0);
  }
  return 0;
}
