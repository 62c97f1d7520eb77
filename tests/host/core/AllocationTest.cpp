// A steady frame of the host loop allocates nothing: counted with a replaced global allocator.
#include <gtest/gtest.h>

#include "host/core/Engine.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {

using testing_support::HostTest;

// Two hundred objects, each with a component that overrides both per-frame callbacks, run beside
// twenty repeating routines. The counter is open only around 120 frames that follow a warm-up, and
// it is read after it has been stopped. The beat count shows that the routines really did resume
// during the run.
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
  // Done before counting starts, so whatever these two calls set up is not charged to the measured
  // frames.
  DoOnMainThread::Ensure();
  MessageBus::Instance();
  int beats = 0;
  for (int i = 0; i < 200; ++i) {
    auto* go = world().CreateObject("tile");
    auto* m = go->AddComponent<Mover>();
    if (i % 10 == 0) m->StartCoroutine(Pulse(&beats));
  }
  Frames(30);  // warm-up: lists reach their working size
  testing_support::AllocationCounter::Start();
  Frames(120);
  testing_support::AllocationCounter::Stop();
  EXPECT_EQ(testing_support::AllocationCounter::Allocations(), 0);
  EXPECT_GT(beats, 0);
}

}  // namespace
