// Whole analyses of made-up songs: clicks become short tiles at their frames, a held tone a long
// tile, crowded and weak onsets are dropped, short and silent songs give no tiles.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Log.hpp"
#include "tests/analysis/SyntheticAudio.hpp"

namespace {

using synth::FrameTime;
using synth::kFrame;

// Most tests place clicks and tones at frame starts in a silent song, run the whole analysis with
// AnalyzeNow and compare the tiles in titledata. Others skip the audio and hand a made-up frame
// list to FilteroutUnusedPeaks, which drops weak and crowded peaks, or to ParseTileDataFromPeak,
// which turns one peak into a short or long tile. The filter tests call Awake first, because it
// provides the analyzer whose frames they replace. FrameStart counts in samples, FrameTime in
// seconds.
std::int64_t FrameStart(int k) {
  return static_cast<std::int64_t>(k) * kFrame;
}

// A failed analysis is recorded as a test failure but returns an empty level, so the caller
// carries on without reading a missing value. The analyzer is the caller's, which lets a test set
// it up beforehand and inspect its fields and state afterwards.
SongTileData Analyze(DecodedAudio audio, LevelAnalyzer& analyzer) {
  Result<SongTileData> result = analyzer.AnalyzeNow(std::move(audio));
  EXPECT_EQ(result.Error(), "");
  return result ? std::move(result).Value() : SongTileData{};
}

// Uses a new analyzer with default settings, so nothing carries over between songs.
SongTileData Analyze(DecodedAudio audio) {
  LevelAnalyzer analyzer;
  return Analyze(std::move(audio), analyzer);
}

std::vector<float> Times(const SongTileData& data) {
  std::vector<float> t;
  for (const TileData& tile : data.titledata) t.push_back(tile.startTime);
  return t;
}

// A frame list for the filter and tile rules alone: `count` frames 1/43 s apart, loudness 1.
std::vector<SpectralFluxInfo> Frames(int count) {
  // No frame is marked as a peak yet; each test marks its own.
  std::vector<SpectralFluxInfo> frames(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    frames[static_cast<std::size_t>(k)].time = static_cast<float>(FrameTime(k));
    frames[static_cast<std::size_t>(k)].magnitude = 1.0f;
  }
  return frames;
}

}  // namespace

TEST(LevelAnalyzer, StartsWithTheLevelDefaults) {
  LevelAnalyzer a;
  EXPECT_FLOAT_EQ(a.minDelayBetweenNote, 0.2f);
  EXPECT_FLOAT_EQ(a.minSpectralToBeNote, 0.025f);
  EXPECT_FLOAT_EQ(a.noteTolerance, 0.12f);
  EXPECT_FLOAT_EQ(a.longNoteTolerance, 0.4f);
  EXPECT_FLOAT_EQ(a.minDurationForNote, 0.75f);
  EXPECT_TRUE(a.isDoneAnalyzing);
  // This length and the range of 5 below are only starting values; analysing a song replaces them
  // with ones worked out from its sample rate.
  EXPECT_EQ(a.minLengthForLongNote, 200);
  EXPECT_EQ(a.nearestIndexRangeForNote, 5);
  EXPECT_EQ(a.onsetMethod, OnsetMethod::Spectral);
  EXPECT_EQ(a.State(), AnalysisState::Idle);
}

TEST(LevelAnalyzer, FrameRangesFollowTheSampleRate) {
  struct Case {
    int rate;
    int longNote;
    int nearest;
  };
  // The hold time of 0.75 s and the spacing of 0.2 s are turned into whole frames of 1024 samples,
  // rounded down. At 44100 Hz there are about 43.07 frames a second, which gives 32.3 and 8.6, so
  // 32 and 8.
  for (const Case c : {Case{44100, 32, 8}, Case{48000, 35, 9}, Case{22050, 16, 4}}) {
    SCOPED_TRACE(c.rate);
    LevelAnalyzer a;
    // Silence will do, as the ranges depend on the rate and not on what is heard.
    Analyze(synth::Silence(2.0, 1, c.rate), a);
    EXPECT_EQ(a.minLengthForLongNote, c.longNote);
    EXPECT_EQ(a.nearestIndexRangeForNote, c.nearest);
    EXPECT_EQ(a.sampleRate, c.rate);
  }
}

TEST(LevelAnalyzer, ClicksBecomeShortTilesAtTheStartOfTheirFrames) {
  // The smallest gap is 22 frames, well over the range of 8, so no click is dropped as crowded.
  // They also keep clear of the first 25 frames and of the last ones, where the streaming detector
  // finds no peaks.
  const std::vector<int> frames = {30, 52, 75, 101, 140, 170};
  DecodedAudio audio = synth::Silence(FrameTime(230));
  for (int k : frames) synth::AddClick(audio, FrameStart(k));
  const SongTileData data = Analyze(std::move(audio));
  ASSERT_EQ(data.titledata.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const TileData& t = data.titledata[i];
    EXPECT_FLOAT_EQ(t.startTime, static_cast<float>(FrameTime(frames[i]))) << i;
    EXPECT_EQ(t.type, TileType::Normal);
    EXPECT_EQ(t.subType, TileType::Normal);
    EXPECT_EQ(t.duration, 0.0f);
    // The analysis fills in time, type and duration; notes, ticks, score and sound delay keep
    // their empty values.
    EXPECT_FALSE(t.notes.has_value());
    EXPECT_EQ(t.startTimeInTicks, 0.0f);
    EXPECT_EQ(t.durationInTicks, 0);
    EXPECT_EQ(t.score, 0);
    EXPECT_EQ(t.soundDelay, 0.0f);
  }
}

TEST(LevelAnalyzer, StereoIsMixedDownBeforeTheFrames) {
  DecodedAudio audio = synth::Silence(FrameTime(120), 2);
  synth::AddClick(audio, FrameStart(40));
  // A click on the left channel only still counts, at half its loudness.
  for (int i = 0; i < 200; ++i) {
    // Doubling the frame position gives the even, left-hand sample of each interleaved pair. The
    // right one stays 0, so the mixdown halves the click.
    audio.samples[static_cast<std::size_t>((FrameStart(80) + i) * 2)] +=
        0.8f * static_cast<float>(std::exp(-i / 40.0) * std::sin(i * 0.7));
  }
  const SongTileData data = Analyze(std::move(audio));
  EXPECT_EQ(Times(data), (std::vector<float>{static_cast<float>(FrameTime(40)),
                                             static_cast<float>(FrameTime(80))}));
}

TEST(LevelAnalyzer, OnsetsCloserThanTheRangeKeepOnlyTheFirst) {
  struct Case {
    int gap;  // frames between two clicks (range 8 at 44100 Hz)
    std::size_t tiles;
  };
  // The range includes its limit: a click 8 frames after the first is still dropped, one 9 frames
  // after it is kept.
  for (const Case c : {Case{5, 1}, Case{8, 1}, Case{9, 2}}) {
    SCOPED_TRACE(c.gap);
    DecodedAudio audio = synth::Silence(FrameTime(120));
    synth::AddClick(audio, FrameStart(40));
    synth::AddClick(audio, FrameStart(40 + c.gap));
    const SongTileData data = Analyze(std::move(audio));
    ASSERT_EQ(data.titledata.size(), c.tiles);
    EXPECT_FLOAT_EQ(data.titledata[0].startTime, static_cast<float>(FrameTime(40)));
  }
}

TEST(LevelAnalyzer, AHeldToneIsALongTileEndingBeforeTheNextOnset) {
  DecodedAudio audio = synth::Silence(FrameTime(260));
  synth::AddTone(audio, FrameStart(40), FrameStart(130));
  synth::AddClick(audio, FrameStart(200));
  const SongTileData data = Analyze(std::move(audio));
  ASSERT_EQ(data.titledata.size(), 2u);
  const TileData& held = data.titledata[0];
  EXPECT_FLOAT_EQ(held.startTime, static_cast<float>(FrameTime(40)));
  EXPECT_EQ(held.type, TileType::LongNote);
  // The length runs to the next onset less 0.2 s, not to the end of the tone. The tone stops at
  // frame 130, about 2.1 s after its start, yet the tile lasts the 160 frames to the click, about
  // 3.7 s, less 0.2 s.
  EXPECT_NEAR(held.duration, FrameTime(200) - FrameTime(40) - 0.2, 1e-5);
  EXPECT_EQ(data.titledata[1].type, TileType::Normal);
}

TEST(LevelAnalyzer, AToneShorterThanTheHoldTimeIsAShortTile) {
  DecodedAudio audio = synth::Silence(FrameTime(200));
  synth::AddTone(audio, FrameStart(40), FrameStart(40 + 30));  // 30 frames, under 32
  // The next onset is 110 frames away, so the early end of the sound alone makes this a short
  // tile.
  synth::AddClick(audio, FrameStart(150));
  const SongTileData data = Analyze(std::move(audio));
  ASSERT_EQ(data.titledata.size(), 2u);
  EXPECT_EQ(data.titledata[0].type, TileType::Normal);
  EXPECT_EQ(data.titledata[0].duration, 0.0f);
}

TEST(LevelAnalyzer, SongsWithoutUsablePeaksGiveAnEmptyLevel) {
  struct Case {
    const char* name;
    DecodedAudio audio;
  };
  // One frame fewer than the 50 the threshold window needs, so none of these four clicks can
  // become a peak.
  DecodedAudio shortSong = synth::Silence(FrameTime(49));
  for (int k : {5, 15, 30, 40}) synth::AddClick(shortSong, FrameStart(k));
  // The extra 0.01 s is 441 samples, less than a frame of 1024, so the song still counts 49
  // frames.
  DecodedAudio tail = synth::Silence(FrameTime(49) + 0.01);  // a tail under one frame is ignored
  synth::AddClick(tail, FrameStart(30));
  Case cases[] = {
      {"silence", synth::Silence(10.0)},        {"fewer than 50 frames", std::move(shortSong)},
      {"49 frames and a bit", std::move(tail)}, {"one sample", synth::Silence(1.0 / 44100)},
      {"no samples", synth::Silence(0.0)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the analysis runs in order to catch its messages.
    host::LogCapture log;
    LevelAnalyzer a;
    const SongTileData data = Analyze(std::move(c.audio), a);
    EXPECT_TRUE(data.titledata.empty());
    // An empty level is a normal result: the analysis ends as Done and without an error, even for
    // a song with no samples.
    EXPECT_EQ(a.State(), AnalysisState::Done);
    EXPECT_TRUE(a.isDoneAnalyzing);
    EXPECT_TRUE(log.Contains("Total note: 0"));
  }
}

TEST(LevelAnalyzer, WithoutPeaksTheFilterMeanIsUndefinedAndNothingIsKept) {
  LevelAnalyzer a;
  a.Awake();
  a.analyzer->spectralFluxSamples = Frames(60);
  a.FilteroutUnusedPeaks();
  // The filter overwrites this field with the bar it works out from the mean strength of the
  // peaks. With no peaks that is 0 divided by 0, and since every comparison with NaN is false, no
  // frame could pass it.
  EXPECT_TRUE(std::isnan(a.minSpectralToBeNote));
}

TEST(LevelAnalyzer, APeakExactlyAtTheWeakestStrengthIsDropped) {
  LevelAnalyzer a;
  a.Awake();
  a.noteTolerance = 0.5f;  // mean of {1, 2, 3} is 2, so the bar is exactly 1
  // The peaks stand 20 frames apart, so spacing drops none of them and strength alone decides.
  a.nearestIndexRangeForNote = 8;
  std::vector<SpectralFluxInfo> frames = Frames(100);
  const int at[] = {30, 50, 70};
  const float strength[] = {1.0f, 2.0f, 3.0f};
  for (int i = 0; i < 3; ++i) {
    frames[static_cast<std::size_t>(at[i])].isPeak = true;
    frames[static_cast<std::size_t>(at[i])].prunedSpectralFlux = strength[i];
  }
  a.analyzer->spectralFluxSamples = frames;
  a.FilteroutUnusedPeaks();
  EXPECT_EQ(a.minSpectralToBeNote, 1.0f);
  // A peak has to be above the bar; 1 against a bar of 1 is not enough.
  EXPECT_FALSE(a.analyzer->spectralFluxSamples[30].isPeak);
  EXPECT_TRUE(a.analyzer->spectralFluxSamples[50].isPeak);
  EXPECT_TRUE(a.analyzer->spectralFluxSamples[70].isPeak);
}

TEST(LevelAnalyzer, DroppedPeaksDoNotMoveTheSpacing) {
  LevelAnalyzer a;
  a.Awake();
  // No song is analysed here, so the range is set by hand. With the default of 5, the peak at 36,
  // 6 frames after 30, would not count as crowded.
  a.nearestIndexRangeForNote = 8;
  std::vector<SpectralFluxInfo> frames = Frames(100);
  // 30 kept; 36 crowded (dropped); 40 is 10 after 30, so kept although only 4 after 36.
  for (int k : {30, 36, 40}) {
    frames[static_cast<std::size_t>(k)].isPeak = true;
    // Equal strengths all lie above the weakness bar, which leaves spacing as the only reason to
    // drop a peak.
    frames[static_cast<std::size_t>(k)].prunedSpectralFlux = 1.0f;
  }
  a.analyzer->spectralFluxSamples = frames;
  a.FilteroutUnusedPeaks();
  const auto& f = a.analyzer->spectralFluxSamples;
  EXPECT_TRUE(f[30].isPeak);
  EXPECT_FALSE(f[36].isPeak);
  EXPECT_TRUE(f[40].isPeak);
}

TEST(LevelAnalyzer, HoldScanRules) {
  struct Case {
    const char* name;
    int peak;
    std::vector<int> otherPeaks;
    int quietFrom;  // loudness falls to 0.3 from this frame on (-1: never)
    TileType type;
    double duration;
  };
  // A hold must last at least 32 frames, cut short by the next onset or by the sound fading: 31
  // frames give a short tile, 32 a long one. Once that is reached, the length runs to the next
  // onset even if the sound fades sooner. With the fade at frame 50 and the next onset at 80, the
  // tile covers the 70 frames from 10 to 80 less 0.2 s. A peak on the last frame has nothing after
  // it to scan.
  const Case cases[] = {
      {"held to the end: lasts until the last frame less 0.2 s",
       10,
       {},
       -1,
       TileType::LongNote,
       FrameTime(99) - FrameTime(10) - 0.2},
      {"held until the next onset 40 frames on",
       10,
       {50},
       -1,
       TileType::LongNote,
       FrameTime(50) - FrameTime(10) - 0.2},
      {"the next onset 31 frames on cuts the hold short", 10, {41}, -1, TileType::Normal, 0.0},
      {"the next onset exactly 32 frames on",
       10,
       {42},
       -1,
       TileType::LongNote,
       FrameTime(42) - FrameTime(10) - 0.2},
      {"the sound fades 20 frames on", 10, {80}, 30, TileType::Normal, 0.0},
      {"the sound fades 40 frames on: long up to the next onset",
       10,
       {80},
       50,
       TileType::LongNote,
       FrameTime(80) - FrameTime(10) - 0.2},
      {"the last frame itself", 99, {}, -1, TileType::Normal, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelAnalyzer a;
    // The default of 200 is longer than the whole list of 100 frames, so no hold could ever be
    // long.
    a.minLengthForLongNote = 32;
    std::vector<SpectralFluxInfo> frames = Frames(100);
    frames[static_cast<std::size_t>(c.peak)].isPeak = true;
    for (int k : c.otherPeaks) frames[static_cast<std::size_t>(k)].isPeak = true;
    if (c.quietFrom >= 0) {
      for (int k = c.quietFrom; k < 100; ++k) frames[static_cast<std::size_t>(k)].magnitude = 0.3f;
    }
    // Works on the list passed in, so Awake is not needed here.
    const TileData t = a.ParseTileDataFromPeak(frames, c.peak);
    EXPECT_EQ(t.type, c.type);
    EXPECT_NEAR(t.duration, c.duration, 1e-5);
    EXPECT_FLOAT_EQ(t.startTime, frames[static_cast<std::size_t>(c.peak)].time);
  }
}

TEST(LevelAnalyzer, TheFineDetectorFindsClicksWithinFifteenMilliseconds) {
  const std::vector<double> times = {0.35, 0.81, 1.333, 1.9, 2.47, 3.01};
  DecodedAudio audio = synth::Silence(4.0);
  // These times do not sit on frame starts: 1.333 s rounds to sample 58785, inside a frame. The
  // result is therefore held to 15 ms and not to an exact frame time.
  for (double t : times) synth::AddClick(audio, std::llround(t * synth::kRate));
  LevelAnalyzer a;
  // Must be chosen before the analysis, which also takes its frame length for the two ranges from
  // the method.
  a.onsetMethod = OnsetMethod::Fine;
  const SongTileData data = Analyze(std::move(audio), a);
  ASSERT_EQ(data.titledata.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(data.titledata[i].startTime, times[i], 0.015) << i;
    EXPECT_EQ(data.titledata[i].type, TileType::Normal);
  }
  // 0.2 s and 0.75 s at one frame per 10 ms.
  EXPECT_EQ(a.nearestIndexRangeForNote, 20);
  EXPECT_EQ(a.minLengthForLongNote, 75);
}

TEST(LevelAnalyzer, TheFineDetectorMakesALongTileOfAHeldTone) {
  DecodedAudio audio = synth::Silence(5.0);
  // Held for 2 s, 200 frames of 10 ms, far over the 75 needed for a long tile.
  synth::AddTone(audio, std::llround(0.5 * synth::kRate), std::llround(2.5 * synth::kRate));
  synth::AddClick(audio, std::llround(3.5 * synth::kRate));
  LevelAnalyzer a;
  a.onsetMethod = OnsetMethod::Fine;
  const SongTileData data = Analyze(std::move(audio), a);
  ASSERT_EQ(data.titledata.size(), 2u);
  EXPECT_NEAR(data.titledata[0].startTime, 0.5, 0.015);
  EXPECT_EQ(data.titledata[0].type, TileType::LongNote);
  // Measured between the onsets actually found, so the detector's allowed error of 15 ms at either
  // end does not upset the tight tolerance.
  EXPECT_NEAR(data.titledata[0].duration,
              data.titledata[1].startTime - data.titledata[0].startTime - 0.2, 1e-5);
  EXPECT_NEAR(data.titledata[1].startTime, 3.5, 0.015);
}

TEST(LevelAnalyzer, LogsItsSteps) {
  host::LogCapture log;
  DecodedAudio audio = synth::Silence(FrameTime(120));
  synth::AddClick(audio, FrameStart(40));
  synth::AddClick(audio, FrameStart(80));
  // The returned level is ignored, as just the messages matter. The two clicks are 40 frames
  // apart, so both survive the filter and the total is 2.
  Analyze(std::move(audio));
  EXPECT_TRUE(log.Contains("Frequency: 44100"));
  EXPECT_TRUE(log.Contains("Parsing level data"));
  EXPECT_TRUE(log.Contains("Total note: 2"));
  EXPECT_TRUE(log.Contains("Level Parser done"));
}
