// The offset found from taps along the metronome: median and spread from seeded synthetic taps,
// and the taps that are not counted.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "calibration/ClickTrack.hpp"
#include "calibration/TapCalibration.hpp"

namespace {

// Taps on every beat after the count-in at `offsetMs` late with normal jitter of `jitterMs`.
TapCalibration Tapped(float offsetMs, float jitterMs, unsigned seed) {
  TapCalibration cal;
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0.0, jitterMs);
  const MetronomeShape& s = cal.shape();
  for (int i = s.countIn; i < s.Clicks(); ++i) {
    cal.AddTap(s.ClickTime(i) + (offsetMs + jitter(random)) / 1000.0);
  }
  return cal;
}

TEST(TapCalibrationTest, TheMedianOfJitteredTapsFindsTheirOffset) {
  struct Case {
    float offsetMs;
    float jitterMs;
    unsigned seed;
  };
  const Case cases[] = {{0.0f, 0.0f, 1},    {37.0f, 8.0f, 11},   {-52.0f, 12.0f, 12},
                        {120.0f, 5.0f, 13}, {-180.0f, 6.0f, 14}, {15.0f, 20.0f, 15}};
  for (const Case& c : cases) {
    const TapCalibration cal = Tapped(c.offsetMs, c.jitterMs, c.seed);
    const Result<CalibrationFinding> found = cal.Find();
    ASSERT_TRUE(found) << found.Error();
    EXPECT_EQ(found->taps, 16);
    // Sixteen taps: the median's own error is about a third of the jitter; these seeds stay
    // within three quarters of it.
    EXPECT_NEAR(found->offsetMs, c.offsetMs, 0.75f * c.jitterMs + 0.01f) << c.offsetMs;
    // The median distance from the median is about two thirds of the jitter.
    EXPECT_NEAR(found->spreadMs, 0.674f * c.jitterMs, 0.45f * c.jitterMs + 0.01f) << c.jitterMs;
  }
}

TEST(TapCalibrationTest, AFewWildTapsDoNotMoveTheMedian) {
  TapCalibration cal = Tapped(40.0f, 0.0f, 3);
  const MetronomeShape& s = cal.shape();
  TapCalibration wild;
  for (int i = s.countIn; i < s.Clicks(); ++i) {
    // Three beats tapped 150 ms late, the rest exactly 40 ms late.
    const double late = (i % 5 == 0) ? 0.150 : 0.040;
    wild.AddTap(s.ClickTime(i) + late);
  }
  ASSERT_TRUE(wild.Find());
  EXPECT_FLOAT_EQ(wild.Find()->offsetMs, 40.0f);
  EXPECT_FLOAT_EQ(cal.Find()->offsetMs, 40.0f);
}

TEST(TapCalibrationTest, CountInSecondTapsAndFarTapsAreNotCounted) {
  TapCalibration cal;
  const MetronomeShape& s = cal.shape();
  for (int i = 0; i < s.countIn; ++i) cal.AddTap(s.ClickTime(i));  // the count-in: listened to
  EXPECT_EQ(cal.CountedTaps(), 0);
  cal.AddTap(s.ClickTime(5) + 0.010);
  cal.AddTap(s.ClickTime(5) + 0.030);  // the same beat again
  EXPECT_EQ(cal.CountedTaps(), 1);
  cal.AddTap(s.ClickTime(s.Clicks() - 1) + 1.0);  // after the last beat
  cal.AddTap(-3.0);
  cal.AddTap(std::nan(""));
  EXPECT_EQ(cal.CountedTaps(), 1);
  const Result<CalibrationFinding> few = cal.Find();
  ASSERT_FALSE(few);
  EXPECT_NE(few.Error().find("Only 1 taps"), std::string::npos) << few.Error();
}

TEST(TapCalibrationTest, TapsThatDoNotFollowTheClicksGiveNoOffset) {
  TapCalibration cal;
  std::mt19937 random(99);
  // Far early and far late by turns: no one offset explains them.
  std::uniform_real_distribution<double> far(0.1, 0.19);
  const MetronomeShape& s = cal.shape();
  for (int i = s.countIn; i < s.Clicks(); ++i)
    cal.AddTap(s.ClickTime(i) + (i % 2 == 0 ? far(random) : -far(random)));
  EXPECT_EQ(cal.CountedTaps(), 16);
  const Result<CalibrationFinding> found = cal.Find();
  ASSERT_FALSE(found);
  EXPECT_NE(found.Error().find("uneven"), std::string::npos);
}

TEST(TapCalibrationTest, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(TapCalibration::Median({}), 0.0f);
  EXPECT_EQ(TapCalibration::Median({5.0f}), 5.0f);
  EXPECT_EQ(TapCalibration::Median({9.0f, 1.0f, 4.0f}), 4.0f);
  EXPECT_EQ(TapCalibration::Median({9.0f, 1.0f, 4.0f, 6.0f}), 5.0f);
}

TEST(ClickTrackTest, EachClickStartsOnItsBeatAndTheFileIsAWav) {
  const MetronomeShape shape;
  const std::string wav = ClickTrack::Render(shape);
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  auto sample = [&](long frame) {
    const std::size_t at = 44 + static_cast<std::size_t>(frame) * 4;
    return static_cast<std::int16_t>(static_cast<unsigned char>(wav[at]) |
                                     (static_cast<unsigned char>(wav[at + 1]) << 8));
  };
  for (int i = 0; i < shape.Clicks(); ++i) {
    const long start = std::lround(shape.ClickTime(i) * ClickTrack::kSampleRate);
    EXPECT_EQ(sample(start - 1), 0) << "silence before click " << i;
    // Sound within the first millisecond of the click.
    int loudest = 0;
    for (long f = start; f < start + 44; ++f) loudest = std::max(loudest, std::abs(sample(f)));
    EXPECT_GT(loudest, 10000) << "click " << i;
  }
}

}  // namespace
