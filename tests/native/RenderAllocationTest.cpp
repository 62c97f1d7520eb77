// The audio thread's rendering never allocates: counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {
thread_local bool counting = false;
std::atomic<long> allocations{0};

void* Take(std::size_t size) {
  if (counting) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void Give(void* p) noexcept {
  if (counting && p != nullptr) allocations.fetch_add(1);
  std::free(p);
}
}  // namespace

// The library's C++ code binds to these too, so every new on a counting thread is seen.
void* operator new(std::size_t size) {
  return Take(size);
}
void* operator new[](std::size_t size) {
  return Take(size);
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}

namespace {

TEST(RenderAllocation, RenderingAndEveryCommandAllocateNothing) {
  const auto dir = testing_support::MakeTempFolder("llp-alloc");
  test_signals::WriteTone(dir / "tone.wav", 48000, 6.0, 440.0);
  LLP_UseCaptureSink(48000, 256);
  ASSERT_NE(LoadMusic((dir / "tone.wav").c_str()), 0);
  std::vector<float> buffer(6000 * 2);
  auto render = [&](int frames) {
    counting = true;
    LLP_Render(buffer.data(), frames);
    counting = false;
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
  EXPECT_EQ(allocations.load(), 0);
  LLP_Shutdown();
  std::filesystem::remove_all(dir);
}

}  // namespace
