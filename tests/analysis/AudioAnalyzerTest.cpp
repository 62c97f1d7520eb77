// The streaming detector fed spectra directly: flux, the local threshold, its start and end,
// and the strict peak test.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/AudioAnalyzer.hpp"

namespace {

// Feeds one spectrum per value: bin 0 carries the value, so the flux of a frame is its rise.
void FeedLevels(AudioAnalyzer& a, const std::vector<float>& levels) {
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const std::vector<float> spectrum = {levels[k]};
    a.AnalyzeSpectrum(spectrum, static_cast<float>(k) * 0.1f);
  }
}

}  // namespace

TEST(AudioAnalyzer, StartsWithTheDetectorDefaults) {
  AudioAnalyzer a;
  EXPECT_EQ(a.numSamples, 1024);
  EXPECT_EQ(a.NumSample(), 1024);
  EXPECT_FLOAT_EQ(a.thresholdMultiplier, 1.5f);
  EXPECT_EQ(a.thresholdWindowSize, 50);
  EXPECT_EQ(a.indexToProcess, 25);
  EXPECT_TRUE(a.spectralFluxSamples.empty());
  EXPECT_EQ(a.curSpectrum, std::vector<float>(1024, 0.0f));
  EXPECT_EQ(a.prevSpectrum, std::vector<float>(1024, 0.0f));
}

TEST(AudioAnalyzer, FluxIsTheRectifiedRiseAndMagnitudeTheSum) {
  AudioAnalyzer a;
  a.AnalyzeSpectrum(std::vector<float>{1.0f, 4.0f, 2.0f}, 0.0f);
  a.AnalyzeSpectrum(std::vector<float>{3.0f, 1.0f, 2.5f}, 0.5f);
  ASSERT_EQ(a.spectralFluxSamples.size(), 2u);
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[0].spectralFlux, 7.0f);
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[0].magnitude, 7.0f);
  // Only the rises count: +2 in bin 0 and +0.5 in bin 2; the fall in bin 1 does not.
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[1].spectralFlux, 2.5f);
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[1].magnitude, 6.5f);
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[1].time, 0.5f);
  EXPECT_EQ(a.prevSpectrum[0], 1.0f);
  EXPECT_EQ(a.curSpectrum[3], 0.0f);  // bins past the spectrum stay 0
}

TEST(AudioAnalyzer, ASpectrumLongerThanTheBuffersIsCut) {
  AudioAnalyzer a;
  std::vector<float> spectrum(2000, 1.0f);
  a.AnalyzeSpectrum(spectrum, 0.0f);
  EXPECT_EQ(a.curSpectrum.size(), 1024u);
  EXPECT_FLOAT_EQ(a.spectralFluxSamples[0].spectralFlux, 1024.0f);
}

TEST(AudioAnalyzer, FewerThanFiftyFramesGetNoThresholdAndNoPeak) {
  AudioAnalyzer a;
  std::vector<float> levels(49, 0.0f);
  for (std::size_t k = 30; k < levels.size(); k += 3) levels[k] = 10.0f;
  FeedLevels(a, levels);
  EXPECT_EQ(a.indexToProcess, 25);
  for (const SpectralFluxInfo& f : a.spectralFluxSamples) {
    EXPECT_EQ(f.threshold, 0.0f);
    EXPECT_EQ(f.prunedSpectralFlux, 0.0f);
    EXPECT_FALSE(f.isPeak);
  }
}

TEST(AudioAnalyzer, ThresholdIsOneAndAHalfTimesTheMeanOfFramesIMinus25ToIPlus23) {
  AudioAnalyzer a;
  // A single rise at frame 60 (flux 10 there, 0 elsewhere since the level then stays up).
  std::vector<float> levels(120, 0.0f);
  for (std::size_t k = 60; k < levels.size(); ++k) levels[k] = 10.0f;
  FeedLevels(a, levels);
  const auto& f = a.spectralFluxSamples;
  // Frame i's window covers i-25 .. i+23: frame 60 is inside for i = 37 .. 85.
  EXPECT_EQ(f[36].threshold, 0.0f);
  EXPECT_FLOAT_EQ(f[37].threshold, 10.0f / 49 * 1.5f);
  EXPECT_FLOAT_EQ(f[60].threshold, 10.0f / 49 * 1.5f);
  EXPECT_FLOAT_EQ(f[85].threshold, 10.0f / 49 * 1.5f);
  EXPECT_EQ(f[86].threshold, 0.0f);
  EXPECT_FLOAT_EQ(f[60].prunedSpectralFlux, 10.0f - 10.0f / 49 * 1.5f);
  EXPECT_TRUE(f[60].isPeak);
  int peaks = 0;
  for (const SpectralFluxInfo& x : f) peaks += x.isPeak;
  EXPECT_EQ(peaks, 1);
  // The last frames, whose window would reach past the end, are never processed.
  EXPECT_EQ(a.indexToProcess, 120 - 25 + 1);
}

TEST(AudioAnalyzer, APeakMustBeStrictlyAboveBothNeighbours) {
  struct Case {
    const char* name;
    std::vector<int> rises;  // frames where the level steps up by 10
    std::vector<int> peaks;
  };
  const Case cases[] = {
      {"one rise", {40}, {40}},
      {"two equal rises side by side: a plateau, no peak", {40, 41}, {}},
      {"rises two frames apart", {40, 42}, {40, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioAnalyzer a;
    std::vector<float> levels(100, 0.0f);
    for (int r : c.rises) {
      for (std::size_t k = static_cast<std::size_t>(r); k < levels.size(); ++k) levels[k] += 10.0f;
    }
    FeedLevels(a, levels);
    std::vector<int> peaks;
    for (int k = 0; k < static_cast<int>(a.spectralFluxSamples.size()); ++k) {
      if (a.spectralFluxSamples[static_cast<std::size_t>(k)].isPeak) peaks.push_back(k);
    }
    EXPECT_EQ(peaks, c.peaks);
  }
}

TEST(AudioAnalyzer, FramesBeforeTwentyFiveNeverBecomePeaks) {
  AudioAnalyzer a;
  std::vector<float> levels(80, 0.0f);
  for (std::size_t k = 10; k < levels.size(); ++k) levels[k] = 10.0f;  // a rise at frame 10
  FeedLevels(a, levels);
  for (int k = 0; k <= 24; ++k)
    EXPECT_FALSE(a.spectralFluxSamples[static_cast<std::size_t>(k)].isPeak) << k;
  EXPECT_EQ(a.spectralFluxSamples[10].prunedSpectralFlux, 0.0f);
}

TEST(AudioAnalyzer, ResetForgetsTheSongButKeepsTheSettings) {
  AudioAnalyzer a;
  a.thresholdMultiplier = 2.0f;
  FeedLevels(a, std::vector<float>(60, 1.0f));
  a.Reset();
  EXPECT_TRUE(a.spectralFluxSamples.empty());
  EXPECT_EQ(a.indexToProcess, 25);
  EXPECT_EQ(a.curSpectrum, std::vector<float>(1024, 0.0f));
  EXPECT_EQ(a.prevSpectrum, std::vector<float>(1024, 0.0f));
  EXPECT_FLOAT_EQ(a.thresholdMultiplier, 2.0f);
}
