// The fine detector alone: its frame grid, clicks found within a frame, one onset per held
// tone, merged near-doubles and nothing in silence.
#include <gtest/gtest.h>

#include "analysis/FineOnsetDetector.hpp"
#include "tests/analysis/SyntheticAudio.hpp"

namespace {

std::vector<float> Mono(const DecodedAudio& a) {
  return a.samples;
}

}  // namespace

TEST(FineOnsetDetector, FramesOverlapTenMillisecondsApart) {
  struct Case {
    int rate;
    int hop;
    int size;
  };
  for (const Case c : {Case{44100, 441, 2048}, Case{48000, 480, 2048}, Case{22050, 221, 1024},
                       Case{8000, 80, 256}}) {
    SCOPED_TRACE(c.rate);
    const FineOnsetDetector d(c.rate);
    EXPECT_EQ(d.Hop(), c.hop);
    EXPECT_EQ(d.FrameSize(), c.size);
    EXPECT_GT(d.Bands(), 20);
  }
}

TEST(FineOnsetDetector, FindsEachClickWithinAFrameAndAHalf) {
  const std::vector<double> times = {0.2, 0.45, 0.61, 1.0, 1.07, 1.5, 2.2};
  DecodedAudio a = synth::Silence(3.0);
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Loud and soft ones alike: whitening levels them.
    synth::AddClick(a, std::llround(times[i] * synth::kRate), i % 2 ? 0.2f : 0.8f);
  }
  const std::vector<float> onsets = FineOnsetDetector(synth::kRate).Onsets(Mono(a));
  ASSERT_EQ(onsets.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(onsets[i], times[i], 0.015) << i;
}

TEST(FineOnsetDetector, AHeldToneIsOneOnsetAndItsFrameLoudnessHolds) {
  DecodedAudio a = synth::Silence(3.0);
  synth::AddTone(a, 22050, 22050 * 4, 261.6);
  std::vector<SpectralFluxInfo> frames;
  FineOnsetDetector(synth::kRate).Analyze(Mono(a), frames);
  ASSERT_EQ(frames.size(), 300u);
  std::vector<float> onsets;
  for (const SpectralFluxInfo& f : frames) {
    if (f.isPeak) onsets.push_back(f.time);
    EXPECT_GE(f.prunedSpectralFlux, 0.0f);
  }
  ASSERT_EQ(onsets.size(), 1u);
  EXPECT_NEAR(onsets[0], 0.5, 0.015);
  // Well inside the tone the loudness stays at its level.
  EXPECT_NEAR(frames[150].magnitude / frames[100].magnitude, 1.0, 0.05);
  EXPECT_FLOAT_EQ(frames[100].time, 1.0f);
}

TEST(FineOnsetDetector, ClicksCloserThanThirtyMillisecondsAreOne) {
  DecodedAudio a = synth::Silence(2.0);
  synth::AddClick(a, 44100 / 2);
  synth::AddClick(a, 44100 / 2 + 44100 / 50);  // 20 ms later
  const std::vector<float> onsets = FineOnsetDetector(synth::kRate).Onsets(Mono(a));
  ASSERT_EQ(onsets.size(), 1u);
  EXPECT_NEAR(onsets[0], 0.5, 0.03);
}

TEST(FineOnsetDetector, SilenceAndEmptySongsHaveNoOnsets) {
  const FineOnsetDetector d(synth::kRate);
  EXPECT_TRUE(d.Onsets(Mono(synth::Silence(5.0))).empty());
  std::vector<SpectralFluxInfo> frames(3);
  d.Analyze({}, frames);
  EXPECT_TRUE(frames.empty());
  // Very quiet noise stays under the whitening floor instead of being lifted into onsets.
  DecodedAudio hiss = synth::Silence(3.0);
  std::uint32_t seed = 7;
  for (float& s : hiss.samples) {
    seed = seed * 1664525u + 1013904223u;
    s = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 1e-6f;
  }
  EXPECT_TRUE(d.Onsets(Mono(hiss)).empty());
}
