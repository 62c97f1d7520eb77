// The replaced global allocator behind AllocationCounter.
#include "tests/support/AllocationCounter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global new and delete, and counts calls and live bytes while switched on. All forms
// go through Take and Give, which count if either the process-wide flag or the calling thread's
// own flag is set. Start zeroes the totals before it sets a flag, and they stay readable after
// Stop.
std::atomic<bool> g_everywhere{false};
thread_local bool t_here = false;
std::atomic<long> g_allocations{0};
std::atomic<long> g_frees{0};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

bool Counting() {
  return t_here || g_everywhere.load(std::memory_order_relaxed);
}

// Kept out of line so the compiler pairs every new with its delete through these two.
[[gnu::noinline]] void* Take(std::size_t size) {
  // malloc(0) may return null, which would pass for a lack of memory.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (Counting()) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Adds the block's usable size, not the size asked for, because Give can get the same figure
    // back from the pointer alone.
    const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads peak. With live at 300 and peak at 200, another thread's 250 means
    // one more try, while its 400 ends the loop.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
  }
  return p;
}

[[gnu::noinline]] void Give(void* p) noexcept {
  if (p != nullptr && Counting()) {
    g_frees.fetch_add(1, std::memory_order_relaxed);
    // Blocks taken before Start are subtracted too, so the live total can fall below zero.
    g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  }
  std::free(p);
}

}  // namespace

namespace testing_support {

void AllocationCounter::Start(bool thisThreadOnly) {
  g_allocations = 0;
  g_frees = 0;
  g_live = 0;
  g_peak = 0;
  if (thisThreadOnly) {
    t_here = true;
  } else {
    g_everywhere = true;
  }
}

// Clears only the calling thread's flag, so a count for one thread must be stopped on that thread.
void AllocationCounter::Stop() {
  t_here = false;
  g_everywhere = false;
}

long AllocationCounter::Allocations() {
  return g_allocations.load();
}
long AllocationCounter::Frees() {
  return g_frees.load();
}
long long AllocationCounter::PeakBytes() {
  return g_peak.load();
}

}  // namespace testing_support

void* operator new(std::size_t size) {
  return Take(size);
}
void* operator new[](std::size_t size) {
  return Take(size);
}
// This form must not throw, so the bad_alloc from Take becomes a null pointer.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
// The size isn't needed, as Give asks the allocator for it.
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Give(p);
}
