// Main-thread queue: actions from worker threads run during the next frame, on the main thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/HostTest.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::HostTest;

// Queues actions from worker threads or from the test itself, then runs one frame and checks
// where, in what order and how often they ran. The fixture calls Ensure() after the engine exists,
// before anything is queued.
class DoOnMainThreadTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    DoOnMainThread::Ensure();
  }
};

TEST_F(DoOnMainThreadTest, WorkerActionsRunOnTheMainThreadAtTheNextFrame) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::vector<int> order;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&, i] {
      DoOnMainThread::QueueOnMainThread([&, i] {
        // No lock is needed: the actions run in Frames() on the test's thread, after the workers
        // have been joined.
        ranOn.push_back(std::this_thread::get_id());
        order.push_back(i);
      });
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_TRUE(ranOn.empty()) << "nothing runs on the worker";
  // The joins above make this count exact. The order among the four workers is not fixed, so it is
  // not checked.
  EXPECT_EQ(DoOnMainThread::PendingCount(), 4u);
  Frames(1);
  ASSERT_EQ(ranOn.size(), 4u);
  for (auto id : ranOn) EXPECT_EQ(id, mainThread);
}

TEST_F(DoOnMainThreadTest, AnActionMayQueueAnotherThatRunsInTheSameFrame) {
  std::vector<std::string> got;
  DoOnMainThread::QueueOnMainThread([&] {
    got.push_back("first");
    DoOnMainThread::QueueOnMainThread([&] { got.push_back("second"); });
  });
  DoOnMainThread::QueueOnMainThread([&] { got.push_back("third"); });
  Frames(1);
  // "third" was already queued when "first" ran, so "second" lands behind it.
  EXPECT_EQ(got, (std::vector<std::string>{"first", "third", "second"}));
  EXPECT_EQ(DoOnMainThread::PendingCount(), 0u);
}

TEST_F(DoOnMainThreadTest, ManyThreadsAtOnceLoseNothing) {
  int count = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) DoOnMainThread::QueueOnMainThread([&] { ++count; });
    });
  }
  for (auto& w : workers) w.join();
  Frames(1);
  // 8 threads queue 1000 actions each, and a single frame runs them all.
  EXPECT_EQ(count, 8000);
}

}  // namespace
