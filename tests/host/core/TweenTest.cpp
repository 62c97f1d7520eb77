// Tweens: values over time with easing and delay, sequences and their callbacks, kill and complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Engine.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// The tests start tweens through the shared manager, step the loop and compare the values handed
// to the setters with numbers worked out by hand. Set-up uses up the frame that has no duration,
// so from then on two frames are 0.2 s of real time. The setters write into local variables by
// reference, so a tween must not be stepped once those variables are gone.
class TweenTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    clock().SetVirtualStep(0.1);
    Frames(1);  // the first frame has no duration; later frames are 0.1 s each
  }
};

TEST_F(TweenTest, ValuesFollowTheEasingCurve) {
  struct Case {
    host::Ease ease;
    float at25;
    float at50;
  };
  // The two columns are progress 0.25 and 0.5 on the way from 0 to 10. InQuad is t * t: 0.0625 and
  // 0.25. OutQuad is 1 - (1 - t) * (1 - t): 0.4375 and 0.75. InOutQuad is 2 * t * t up to the
  // middle: 0.125 and 0.5.
  const Case cases[] = {
      {host::Ease::Linear, 2.5f, 5.0f},
      {host::Ease::InQuad, 0.625f, 2.5f},
      {host::Ease::OutQuad, 4.375f, 7.5f},
      {host::Ease::InOutQuad, 1.25f, 5.0f},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    host::Tweens().FloatFromTo(0.0f, 10.0f, 0.4f, [&](float v) { value = v; }).SetEase(c.ease);
    Frames(1);
    EXPECT_NEAR(value, c.at25, 1e-4f) << static_cast<int>(c.ease);
    Frames(1);
    EXPECT_NEAR(value, c.at50, 1e-4f) << static_cast<int>(c.ease);
    // That makes five frames for a 0.4 s tween. The spare one absorbs rounding, and the tween is
    // over before value leaves its scope.
    Frames(3);
    EXPECT_FLOAT_EQ(value, 10.0f) << "ends exactly on the target";
  }
}

TEST_F(TweenTest, DelayAndTimeScale) {
  float value = 0.0f;
  host::Tweens()
      .FloatFromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
      .SetEase(host::Ease::Linear)
      .SetDelay(0.5f);
  // Five frames just use up the 0.5 s delay. The next five are half of the one-second tween.
  Frames(5);
  EXPECT_FLOAT_EQ(value, 0.0f);
  Frames(5);
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  // A scaled game slows it; an unscaled tween keeps real time.
  float real = 0.0f;
  host::Tweens()
      .FloatFromTo(0.0f, 1.0f, 1.0f, [&](float v) { real = v; })
      .SetEase(host::Ease::Linear)
      .SetUpdate(true);
  host::Time::SetTimeScale(0.5f);
  Frames(4);
  // The scaled tween gains 4 * 0.1 * 0.5 = 0.2 on top of 0.5; the unscaled one gains the full 4 *
  // 0.1 = 0.4.
  EXPECT_NEAR(value, 0.7f, 1e-4f);
  EXPECT_NEAR(real, 0.4f, 1e-4f);
}

TEST_F(TweenTest, SequenceRunsStepsInOrderWithCallbacks) {
  auto* go = world().CreateObject("tile");
  std::vector<std::string> calls;
  float alpha = 1.0f;
  host::TweenManager& tw = host::Tweens();
  // In seconds: the move runs from 0 to 0.2, the callback follows at 0.2, the interval lasts until
  // 0.5, and the fade and the scale share 0.5 to 0.7.
  tw.NewSequence()
      .Append(tw.LocalMove(go, {0, 10, 0}, 0.2f).SetEase(host::Ease::Linear))
      .AppendCallback([&] { calls.push_back("moved at " + std::to_string(go->localPosition.y)); })
      .AppendInterval(0.3f)
      .Append(tw.Alpha([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.2f))
      .Join(tw.Scale(go, {2, 2, 2}, 0.2f))
      .OnComplete([&] { calls.push_back("done"); });
  Frames(1);
  EXPECT_NEAR(go->localPosition.y, 5.0f, 1e-4f);
  Frames(1);
  // The callback already reads y = 10, so the move writes its last value before the next step
  // begins.
  EXPECT_EQ(calls, (std::vector<std::string>{"moved at 10.000000"}));
  Frames(3);
  EXPECT_FLOAT_EQ(alpha, 1.0f) << "still in the interval";
  Frames(1);
  // At 0.6 s the fade is half done, which out-quad turns into 0.75: alpha is 1 - 0.75 and the
  // scale 1 + 0.75.
  EXPECT_NEAR(alpha, 0.25f, 1e-4f) << "out-quad by default";
  EXPECT_NEAR(go->localScale.x, 1.75f, 1e-4f) << "joined: runs alongside the fade";
  Frames(2);  // past the end, whatever the rounding of 0.1 s steps
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  EXPECT_FLOAT_EQ(go->localScale.x, 2.0f);
  EXPECT_EQ(calls.back(), "done");
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillCompleteAndLinkedObjects) {
  float value = 0.0f;
  bool completed = false;
  auto handle =
      host::Tweens().FloatFromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] {
        completed = true;
      });
  Frames(2);
  // Kill leaves the value where it stands: no jump to the end and no OnComplete.
  handle.Kill();
  const float frozen = value;
  Frames(20);
  EXPECT_FLOAT_EQ(value, frozen);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(handle.IsActive());
  handle.Kill();  // harmless on a dead tween

  auto second =
      host::Tweens().FloatFromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] {
        completed = true;
      });
  // Complete writes the end value and runs OnComplete inside the call; no frame is stepped before
  // the checks.
  second.Complete();
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_TRUE(completed);

  auto* go = world().CreateObject("moving");
  auto linked = host::Tweens().LocalMove(go, {5, 5, 0}, 1.0f);
  // The object goes at the end of the next frame. The frame after that steps the tweens without
  // it, so the link has to have ended this one.
  world().Destroy(go);
  Frames(2);  // must not touch the deleted object
  EXPECT_FALSE(linked.IsActive());
}

TEST_F(TweenTest, DelayedCallFiresOnce) {
  int calls = 0;
  host::Tweens().DelayedCall(0.25f, [&] { ++calls; });
  Frames(2);
  EXPECT_EQ(calls, 0);
  // Two frames are 0.2 s, short of 0.25 s; the third reaches 0.3 s and fires the call.
  Frames(1);
  EXPECT_EQ(calls, 1);
  Frames(10);
  EXPECT_EQ(calls, 1);
}

}  // namespace
