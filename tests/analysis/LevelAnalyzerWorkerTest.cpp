// The analysis as the level loader drives it: started on a worker thread and polled, failing
// with a reason for broken, missing and over-long songs, cancelled, and holding the song's
// samples only while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "analysis/LevelAnalyzer.hpp"
#include "host/audio/AudioClip.hpp"
#include "host/core/Settings.hpp"
#include "tests/analysis/SyntheticAudio.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using synth::FrameTime;

// Polls like the loader does, but every 2 ms, for at most 20 s of real time.
AnalysisState WaitForEnd(LevelAnalyzer& a) {
  // A monotonic clock, so a change of the system time can neither cut the wait short nor stretch
  // it. When the limit passes, the state returned is still Running, so the caller's check fails
  // instead of the test hanging.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (a.State() == AnalysisState::Running && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return a.State();
}

// The song is 200 frames long: 204800 samples per channel, about 4.64 s. The clicks start exactly
// on frames 40, 80 and 120, at about 0.929, 1.858 and 2.786 s, so a detector that reports the
// start of a frame gives the click's own time.
DecodedAudio ClickSong(int channels = 1) {
  DecodedAudio audio = synth::Silence(FrameTime(200), channels);
  for (int k : {40, 80, 120}) synth::AddClick(audio, static_cast<std::int64_t>(k) * synth::kFrame);
  return audio;
}

class LevelAnalyzerWorker : public testing_support::HostTest {
 protected:
  // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
  // before its path is handed to the analyser. An empty vector still creates the file, with length
  // zero.
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dataDir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

}  // namespace

TEST_F(LevelAnalyzerWorker, TheSingletonAnalysesOffTheMainThreadAndSignalsWhenDone) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  ASSERT_NE(a->analyzer, nullptr);  // made when the component woke
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeAudio(ClickSong(), holder);
  // The flag is read first and the state only if the flag is set, so this holds whether or not the
  // worker has already finished. What it rules out is a set flag beside a state that still says
  // Running.
  EXPECT_FALSE(a->isDoneAnalyzing && a->State() == AnalysisState::Running);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_TRUE(a->isDoneAnalyzing);
  // Compares the pointers: the results go into the caller's own object.
  EXPECT_EQ(a->songData, holder);
  ASSERT_EQ(holder->titledata.size(), 3u);
  // Entry 1 is the click on frame 80: 80 * 1024 / 44100 is about 1.858 s.
  EXPECT_FLOAT_EQ(holder->titledata[1].startTime, static_cast<float>(FrameTime(80)));
  EXPECT_EQ(a->ErrorText(), "");
}

TEST_F(LevelAnalyzerWorker, AnEngineClipIsCopiedAndAnalysed) {
  DecodedAudio stereo = ClickSong(2);
  const int rate = stereo.sampleRate;
  // Only the sample buffer is moved out. No channel count goes in, yet the analyser has to report
  // two channels below.
  auto clip = host::AudioClip::FromSamples("clicks", std::move(stereo.samples), rate);
  ASSERT_NE(clip, nullptr);
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeAudioClip(clip.get(), holder);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_EQ(a->numChannels, 2);
  EXPECT_EQ(a->sampleRate, clip->frequency());
  EXPECT_EQ(a->numTotalSamples, clip->samples());
  EXPECT_NEAR(a->clipLength, clip->length(), 1e-4);
  EXPECT_EQ(holder->titledata.size(), 3u);
}

// With a null clip the done flag is true while the state stays Idle, so a caller that polls only
// the flag does not wait forever. The holder passed in is not kept either.
TEST_F(LevelAnalyzerWorker, NoClipDoesNothing) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeAudioClip(nullptr, holder);
  EXPECT_TRUE(a->isDoneAnalyzing);
  EXPECT_EQ(a->State(), AnalysisState::Idle);
  EXPECT_EQ(a->songData, nullptr);
}

TEST_F(LevelAnalyzerWorker, SongFilesAreDecodedOnTheWorker) {
  const auto wav = Write("clicks.wav", synth::WavBytes(ClickSong(2)));
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeFile(wav, holder);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_EQ(holder->titledata.size(), 3u);
  // The channel count comes from the WAV header here, as no decoded audio was passed in.
  EXPECT_EQ(a->numChannels, 2);
}

TEST_F(LevelAnalyzerWorker, BrokenMissingAndSilentFilesReportCleanly) {
  std::vector<std::uint8_t> cut = synth::WavBytes(ClickSong());
  // WavBytes writes 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header, 44 in
  // all. The data chunk's size field survives the cut and still announces 409600 bytes.
  cut.resize(44);  // the headers, no samples
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool done;
    const char* error;
  };
  // Building the table writes the files, so they all exist before the first analysis starts.
  const Case cases[] = {
      {"missing", dataDir / "nothing.mp3", false, "no such file"},
      {"empty", Write("empty.mp3", {}), false, "empty file"},
      {"text", Write("notes.mp3", {'h', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e'}), false,
       "not an MP3 or WAV file"},
      {"WAV without samples", Write("cut.wav", cut), false, "WAV file has no samples"},
      {"MP3 frame header and junk", Write("junk.mp3", {0xFF, 0xFB, 0x90, 0x64, 1, 2, 3, 4, 5}),
       false, ""},
      {"silence", Write("silence.wav", synth::WavBytes(synth::Silence(3.0))), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same component serves every row, so a failed song must not keep the next one from
    // starting.
    LevelAnalyzer* a = LevelAnalyzer::Instance();
    auto holder = std::make_shared<SongTileData>();
    a->AnalyzeFile(c.path, holder);
    const AnalysisState end = WaitForEnd(*a);
    if (c.done) {
      EXPECT_EQ(end, AnalysisState::Done) << a->ErrorText();
      // A silent song counts as a success without onsets, not as a failure.
      EXPECT_TRUE(holder->titledata.empty());
      continue;
    }
    EXPECT_EQ(end, AnalysisState::Failed);
    EXPECT_FALSE(a->isDoneAnalyzing);  // the loader's only other signal never turns true
    EXPECT_NE(a->ErrorText(), "");
    // The expected text is matched as a part of the reason, so the message may carry more detail
    // around it.
    EXPECT_NE(a->ErrorText().find(c.error), std::string::npos) << a->ErrorText();
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Level analysis failed: "));
    // A failed analysis must let go of its samples as a finished one does.
    EXPECT_EQ(a->HeldSampleBytes(), 0u);
  }
}

TEST_F(LevelAnalyzerWorker, AnAnalysisOverItsTimeFails) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  // With a limit of 0 s, any measurable time spent is already too long.
  a->maxAnalysisSeconds = 0.0;
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeAudio(ClickSong(), holder);
  EXPECT_EQ(WaitForEnd(*a), AnalysisState::Failed);
  EXPECT_EQ(a->ErrorText(), "analysis took longer than 0 s");
  EXPECT_FALSE(a->isDoneAnalyzing);
  // The song has three clicks, so an empty list shows that a run out of time leaves no partial
  // result in the holder.
  EXPECT_TRUE(holder->titledata.empty());
}

TEST_F(LevelAnalyzerWorker, TheMainThreadStopsWaitingForAWorkerPastItsTime) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  // A limit already over even with the main thread's grace: the first poll gives up, whether
  // or not the worker noticed first.
  a->maxAnalysisSeconds = -5.0;
  // Ten minutes are 26.46 million samples, about 106 MB of floats.
  a->AnalyzeAudio(synth::Silence(600.0), std::make_shared<SongTileData>());
  // There is no WaitForEnd here: this single call to State has to turn the running analysis into a
  // failed one.
  EXPECT_EQ(a->State(), AnalysisState::Failed);
  EXPECT_EQ(a->ErrorText(), "analysis took longer than -5 s");
}

TEST_F(LevelAnalyzerWorker, CancelStopsTheWorkerPromptly) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  auto holder = std::make_shared<SongTileData>();
  a->AnalyzeAudio(synth::Silence(15 * 60.0), holder);  // a quarter hour of samples
  const auto before = std::chrono::steady_clock::now();
  a->Cancel();
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_EQ(a->State(), AnalysisState::Failed);
  EXPECT_EQ(a->ErrorText(), "cancelled");
  // A loose bound on the time Cancel itself takes to return.
  EXPECT_LT(took, 5.0);
  // Read straight after Cancel without polling, so the samples must be released by the time it
  // returns.
  EXPECT_EQ(a->HeldSampleBytes(), 0u);
}

TEST_F(LevelAnalyzerWorker, ANewAnalysisReplacesARunningOne) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  auto first = std::make_shared<SongTileData>();
  a->AnalyzeAudio(synth::Silence(10 * 60.0), first);
  auto second = std::make_shared<SongTileData>();
  // Started with no Cancel or wait in between, so the start itself has to deal with the analysis
  // before it. State, error text and result must then belong to the second song alone.
  a->AnalyzeAudio(ClickSong(), second);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_EQ(second->titledata.size(), 3u);
  EXPECT_TRUE(first->titledata.empty());
}

TEST_F(LevelAnalyzerWorker, DestroyingTheComponentStopsItsWorker) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  a->AnalyzeAudio(synth::Silence(10 * 60.0), std::make_shared<SongTileData>());
  world().Destroy(&a->gameObject());
  // The destruction is checked after one frame has run. From here on the pointer must not be used,
  // as its component is gone.
  Frames(1);
  EXPECT_FALSE(LevelAnalyzer::HasInstance());
}

TEST_F(LevelAnalyzerWorker, EachStartChoosesItsDetectorAndCatalogueSongsKeepTheLevelOne) {
  LevelAnalyzer* a = LevelAnalyzer::Instance();
  // Clicks 20 ms off the level detector's frame grid: only the fine detector places them
  // within 15 ms, the level one puts them at their frame's start.
  DecodedAudio song = synth::Silence(3.0);
  for (double t : {0.9, 1.5, 2.1}) synth::AddClick(song, std::llround((t + 0.02) * synth::kRate));
  auto own = std::make_shared<SongTileData>();
  // The song is passed without a move because the second start below needs the same samples for
  // the comparison.
  a->AnalyzeAudio(song, own, OnsetMethod::Fine);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_EQ(a->onsetMethod, OnsetMethod::Fine);
  auto catalogue = std::make_shared<SongTileData>();
  // No method is given, so the Fine of the previous start must not carry over to this one.
  a->AnalyzeAudio(song, catalogue);
  ASSERT_EQ(WaitForEnd(*a), AnalysisState::Done) << a->ErrorText();
  EXPECT_EQ(a->onsetMethod, OnsetMethod::Spectral);
  ASSERT_EQ(own->titledata.size(), 3u);
  ASSERT_EQ(catalogue->titledata.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const float t = static_cast<float>(0.92 + 0.6 * static_cast<double>(i));
    EXPECT_NEAR(own->titledata[i].startTime, t, 0.015);
    // Rounds down to the frame that holds the click. For the first one, 0.92 s is sample 40572,
    // which lies in frame 39, and that frame starts at about 0.906 s.
    const int frame = static_cast<int>(t * synth::kRate) / synth::kFrame;
    EXPECT_FLOAT_EQ(catalogue->titledata[i].startTime, static_cast<float>(FrameTime(frame)));
  }
}

TEST_F(LevelAnalyzerWorker, TheOwnMusicDetectorIsASetting) {
  struct Case {
    const char* value;  // nullptr: not set
    OnsetMethod method;
    bool warns;
  };
  // An unset key gives the fine detector silently, while an unknown word gives it with a warning.
  // The capital in the third row shows that the case of the letters does not matter.
  const Case cases[] = {{nullptr, OnsetMethod::Fine, false},
                        {"fine", OnsetMethod::Fine, false},
                        {"Spectral", OnsetMethod::Spectral, false},
                        {"loud", OnsetMethod::Fine, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    // The row before may have left its value behind, and the unset case needs the key to be
    // absent.
    host::Settings::DeleteKey(LevelAnalyzer::kOwnMusicMethodKey);
    if (c.value) host::Settings::SetString(LevelAnalyzer::kOwnMusicMethodKey, c.value);
    // Otherwise a warning from an earlier row could answer for this one.
    log.Clear();
    EXPECT_EQ(LevelAnalyzer::OwnMusicMethod(), c.method);
    EXPECT_EQ(log.Contains(host::LogLevel::Warning, "Unknown onset method"), c.warns);
  }
}

TEST(LevelAnalyzerMemory, SamplesInMemoryAreMixedDownABlockAtATimeAndReleasedAfter) {
  // Two minutes: 42 MB interleaved in stereo, 21 MB in mono.
  struct Case {
    int channels;
  };
  for (const Case c : {Case{2}, Case{1}}) {
    SCOPED_TRACE(c.channels);
    DecodedAudio audio = synth::Silence(120.0, c.channels);
    synth::AddClick(audio, 44100 * 10);
    // Taken before the song is moved into the call, after which its size can no longer be relied
    // on.
    const std::size_t interleaved = audio.samples.size() * sizeof(float);
    LevelAnalyzer a;
    // Counting starts once the song exists, so its own buffer is not part of the peak, but a
    // second buffer of that size would be.
    testing_support::AllocationCounter::Start();
    const Result<SongTileData> result = a.AnalyzeNow(std::move(audio));
    testing_support::AllocationCounter::Stop();
    ASSERT_EQ(result.Error(), "");
    ASSERT_EQ(result->titledata.size(), 1u);
    // The interleaved copy came in with the call; the pass adds the frame records and a few
    // blocks, never a mixed-down song (nor, in mono, a second copy).
    const auto frames = static_cast<std::size_t>(120.0 * 44100 / 1024);
    // 5167 whole frames' worth of records, plus 1 MiB for the working blocks.
    const long long allowed =
        static_cast<long long>(frames * sizeof(SpectralFluxInfo) + (1u << 20));
    EXPECT_LE(testing_support::AllocationCounter::PeakBytes(), allowed);
    // Keeps the allowance itself meaningful. In mono an eighth of the song is about 2.6 MB, so
    // this fails once a frame record grows past 309 bytes, before the bound could hide a copy of
    // the song.
    EXPECT_LT(allowed, static_cast<long long>(interleaved / 8));
    EXPECT_EQ(a.HeldSampleBytes(), 0u);
    // Capacity, not size: a vector that was merely cleared would be empty and still hold its
    // memory.
    EXPECT_EQ(a.multiChannelSamples.capacity(), 0u);
  }
}
