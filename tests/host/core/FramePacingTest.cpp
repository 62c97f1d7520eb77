// Paced frames on the real clock: between frames the loop waits with the input layer's waiter,
// a press gets a frame of its own at once, and the regular frames keep their times.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Singleton.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

class FramePacingTest : public ::testing::Test {
 protected:
  void TearDown() override { host::ResetProcessState(); }
};

}  // namespace

TEST_F(FramePacingTest, APressGetsAFrameAtOnceAndTheNextRegularFrameKeepsItsTime) {
  host::EngineOptions options;
  options.clockMode = host::Clock::Mode::Real;
  // Slow enough that a frame here never overruns its period.
  options.targetFrameRate = 5;
  host::Engine& engine = host::Engine::Create(options);
  // Answers at once (no real waiting): a press on the 1st and 4th wait.
  std::vector<clock_type::time_point> deadlines;
  engine.SetInputWaiter([&](clock_type::time_point until) {
    deadlines.push_back(until);
    return deadlines.size() == 1 || deadlines.size() == 4;
  });
  engine.Run(6);
  ASSERT_EQ(deadlines.size(), 6u);
  const auto period =
      std::chrono::duration_cast<clock_type::duration>(std::chrono::milliseconds(200));
  // After a press the wait goes on to the same deadline; after a regular frame, one period on.
  EXPECT_EQ(deadlines[1], deadlines[0]);
  EXPECT_EQ(deadlines[2], deadlines[1] + period);
  EXPECT_EQ(deadlines[3], deadlines[2] + period);
  EXPECT_EQ(deadlines[4], deadlines[3]);
  EXPECT_EQ(deadlines[5], deadlines[4] + period);
  EXPECT_EQ(engine.clock().frameCount(), 6);
}

TEST_F(FramePacingTest, UnpacedRunsNeverWait) {
  struct Case {
    const char* name;
    host::Clock::Mode mode;
    int rate;
  };
  const Case cases[] = {{"virtual clock", host::Clock::Mode::Virtual, 60},
                        {"uncapped", host::Clock::Mode::Real, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::EngineOptions options;
    options.clockMode = c.mode;
    options.targetFrameRate = c.rate;
    host::Engine& engine = host::Engine::Create(options);
    int waits = 0;
    engine.SetInputWaiter([&](clock_type::time_point) {
      ++waits;
      return false;
    });
    engine.Run(5);
    EXPECT_EQ(waits, 0);
    host::ResetProcessState();
  }
}

TEST_F(FramePacingTest, FramesFollowTheDisplaysBlanksWhenTheCapIsItsRate) {
  struct Case {
    const char* name;
    int cap;
    bool onBlanks;
  };
  // The display blanks every 16.6 ms (60.1 Hz): a cap of 60 follows it, a cap of 30 does not.
  const Case cases[] = {{"cap at the display's rate", 60, true}, {"another cap", 30, false}};
  const auto blankPeriod =
      std::chrono::duration_cast<clock_type::duration>(std::chrono::nanoseconds(16'638'935));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::EngineOptions options;
    options.clockMode = host::Clock::Mode::Real;
    options.targetFrameRate = c.cap;
    host::Engine& engine = host::Engine::Create(options);
    const auto blank = clock_type::now() - std::chrono::milliseconds(7);
    engine.SetDisplayTiming(blank, blankPeriod);
    std::vector<clock_type::time_point> deadlines;
    engine.SetInputWaiter([&](clock_type::time_point until) {
      deadlines.push_back(until);
      return deadlines.size() == 3;  // one press among the waits
    });
    engine.Run(8);
    ASSERT_EQ(deadlines.size(), 8u);
    EXPECT_EQ(deadlines[3], deadlines[2]) << "a press keeps the regular frame's time";
    for (std::size_t i = 1; i < deadlines.size(); ++i) {
      if (i == 3) continue;
      const auto step = deadlines[i] - deadlines[i - 1];
      if (c.onBlanks) {
        EXPECT_EQ(step, blankPeriod) << "wait " << i;
        // Half a millisecond after a blank.
        const auto sinceBlank = (deadlines[i] - blank) % blankPeriod;
        EXPECT_EQ(sinceBlank, std::chrono::microseconds(500)) << "wait " << i;
      } else {
        EXPECT_EQ(step, std::chrono::duration_cast<clock_type::duration>(
                            std::chrono::duration<double>(1.0 / c.cap)))
            << "wait " << i;
      }
    }
    host::ResetProcessState();
  }
}
