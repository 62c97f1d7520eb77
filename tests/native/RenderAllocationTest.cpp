// The audio thread's rendering never allocates: counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace {

TEST(RenderAllocation, RenderingAndEveryCommandAllocateNothing) {
  const auto dir = testing_support::MakeTempFolder("llp-alloc");
  test_signals::WriteTone(dir / "tone.wav", 48000, 6.0, 440.0);
  LLP_UseCaptureSink(48000, 256);
  ASSERT_NE(LoadMusic((dir / "tone.wav").c_str()), 0);
  std::vector<float> buffer(6000 * 2);
  long total = 0;
  auto render = [&](int frames) {
    // The library's C++ code uses the same allocator, so every new on this thread is seen.
    testing_support::AllocationCounter::Start(true);
    LLP_Render(buffer.data(), frames);
    total += testing_support::AllocationCounter::Allocations() +
             testing_support::AllocationCounter::Frees();
    testing_support::AllocationCounter::Stop();
  };
  // Every kind of command, each followed by renders of several sizes.
  const std::vector<std::function<void()>> steps = {
      [] { PlayWithVolumeAndTempo(1.0f, 1.0f); },
      [] { PlayAtPositionWithVolumeAndTempo(1000.0, 0.8f, 1.3f, 250.0f); },
      [] { SetTempo(0.5); },
      [] { SetTempo(5.5); },
      [] { PlayWithVolumeAndTempo(0.5f, 1.0f); },
      [] { SetPitch(3); },
      [] { SetPositionMs(5900.0, 0); },
      [] { PlayAtPositionWithVolumeAndPitch(200.0, 1.0f, -2); },
      [] { SetVolume(0.1f); },
      [] { SetLoop(1); },
      [] { PlayAtPositionWithVolumeAndTempo(5990.0, 1.0f, 2.0f, 250.0f); },
      [] { SetFocus(0); },
      [] { SetFocus(1); },
      [] { PlayPause(0); },
      [] { PlayPause(1); },
      [] { SetPitch(0); },
      [] { LoadMusic("/nonexistent/song.mp3"); },
  };
  for (const auto& step : steps) {
    step();
    for (int frames : {256, 4096, 100, 1, 6000}) render(frames);
  }
  EXPECT_EQ(total, 0);
  LLP_Shutdown();
  std::filesystem::remove_all(dir);
}

TEST(RenderAllocation, RenderingPastWhatIsDecodedAndWhileTheWorkerRunsAllocatesNothing) {
  const auto dir = testing_support::MakeTempFolder("llp-alloc-decode");
  // At 44.1 kHz into a 48 kHz output: the worker converts while the audio thread plays.
  test_signals::WriteChords(dir / "song.wav", 44100, 20.0);
  LLP_UseCaptureSink(48000, 256);
  LLP_HoldDecoding(1);
  ASSERT_NE(LoadMusic((dir / "song.wav").c_str()), 0);
  ASSERT_LT(LLP_GetDecodedMs(), 10000.0);
  std::vector<float> buffer(4096 * 2);
  long total = 0;
  auto render = [&](int buffers, int frames) {
    testing_support::AllocationCounter::Start(true);
    for (int i = 0; i < buffers; ++i) LLP_Render(buffer.data(), frames);
    total += testing_support::AllocationCounter::Allocations() +
             testing_support::AllocationCounter::Frees();
    testing_support::AllocationCounter::Stop();
  };
  PlayWithVolumeAndTempo(1.0f, 1.0f);
  render(48000 * 5 / 4096, 4096);  // through the decoded head into the held part
  SetTempo(1.4);
  render(20, 1024);  // the stretcher, also waiting
  LLP_HoldDecoding(0);
  render(200, 256);  // while the worker decodes the rest
  SetTempo(1.0);
  render(200, 256);
  EXPECT_EQ(total, 0);
  LLP_Shutdown();
  std::filesystem::remove_all(dir);
}

}  // namespace
