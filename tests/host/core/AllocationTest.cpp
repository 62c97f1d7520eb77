// A steady frame of the host loop allocates nothing: counted with a replaced global allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/core/Engine.hpp"
#include "tests/support/HostTest.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using testing_support::HostTest;

struct Mover : host::Component {
  void Update() override { gameObject().localPosition.y -= host::Time::deltaTime(); }
  void LateUpdate() override { gameObject().localPosition.x += 0.0f; }
};

host::Routine Pulse(int* beats) {
  for (;;) {
    co_await host::WaitForSeconds{0.25f};
    ++*beats;
    co_await host::NextFrame{};
  }
}

TEST_F(HostTest, SteadyFramesDoNotAllocate) {
  DoOnMainThread::Ensure();
  MessageBus::Instance();
  int beats = 0;
  for (int i = 0; i < 200; ++i) {
    auto* go = world().CreateObject("tile");
    auto* m = go->AddComponent<Mover>();
    if (i % 10 == 0) m->StartCoroutine(Pulse(&beats));
  }
  Frames(30);  // warm-up: lists reach their working size
  g_allocations = 0;
  g_counting = true;
  Frames(120);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(beats, 0);
}

}  // namespace
