// Routines: ordering across frames, game versus real waits, stopping and nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Routine.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Coroutines leave marks such as "next@1" in the component that owns them, so a mark proves both
// the order of the steps and the frame in which each one ran. A started routine runs up to its
// first wait inside StartCoroutine; after that it goes on only while the tests step frames. The
// engine's routine count shows whether a stopped routine, a destroyed component or a deactivated
// object leaves anything behind.
struct Recorder : host::Component {
  std::vector<std::string> events;
  void Mark(const std::string& what) {
    events.push_back(what + "@" + std::to_string(host::Time::frameCount()));
  }
};

class RoutineTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    object = world().CreateObject("owner");
    rec = object->AddComponent<Recorder>();
  }
  host::GameObject* object = nullptr;
  Recorder* rec = nullptr;
};

host::Routine Steps(Recorder* r) {
  r->Mark("begin");
  co_await host::NextFrame{};
  r->Mark("next");
  co_await host::EndOfFrame{};
  r->Mark("end-of-frame");
  co_await host::WaitForSeconds{0.5f};
  r->Mark("half-second");
}

TEST_F(RoutineTest, RunsAtOnceThenResumesOnLaterFrames) {
  rec->StartCoroutine(Steps(rec));  // between frames: the next frame is frame 0
  EXPECT_EQ(rec->events, (std::vector<std::string>{"begin@0"}));
  Frames(1);
  // One frame serves both kinds of wait, first NextFrame and then EndOfFrame, so both marks carry
  // frame 0.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"begin@0", "next@0", "end-of-frame@0"}));
  // Game time moves one step (1/60 s) per frame after the first: 0.5 s after frame 0 is frame 30.
  Frames(29);
  // Thirty frames have run by now, numbered 0 to 29, so the wait is still one frame short.
  EXPECT_EQ(rec->events.size(), 3u);
  Frames(1);
  EXPECT_EQ(rec->events.back(), "half-second@30");
}

struct StartsInUpdate : Recorder {
  bool started = false;
  void Update() override {
    // Without this guard each frame's Update would start another routine and add a second "begin".
    if (started) return;
    started = true;
    StartCoroutine(Steps(this));
  }
};

TEST_F(RoutineTest, ARoutineStartedDuringAFrameWaitsForTheNextOne) {
  auto* r = world().CreateObject("updater")->AddComponent<StartsInUpdate>();
  Frames(1);
  // The NextFrame wait was asked for inside frame 0, so frame 0 no longer serves it. In the test
  // above the routine began between frames, and there frame 0 did.
  EXPECT_EQ(r->events, (std::vector<std::string>{"begin@0"}));
  Frames(1);
  EXPECT_EQ(r->events, (std::vector<std::string>{"begin@0", "next@1", "end-of-frame@1"}));
}

host::Routine GameWait(Recorder* r) {
  co_await host::WaitForSeconds{1.0f};
  r->Mark("game");
}
host::Routine RealWait(Recorder* r) {
  co_await host::WaitForSecondsRealtime{1.0f};
  r->Mark("real");
}

TEST_F(RoutineTest, GameWaitsFollowTimeScaleRealWaitsDoNot) {
  Frames(1);
  host::Time::SetTimeScale(0.5f);
  rec->StartCoroutine(GameWait(rec));
  rec->StartCoroutine(RealWait(rec));
  // These are frames 1 to 61. The real wait counts from frame 0, so 60 steps of 1/60 s end it on
  // frame 60.
  Frames(61);  // one real second
  EXPECT_EQ(rec->events, (std::vector<std::string>{"real@60"}));
  // Frames 62 to 121. Each step is worth 1/120 s of game time, so the full second is reached on
  // frame 120.
  Frames(60);  // two real seconds are one game second at half speed
  EXPECT_EQ(rec->events, (std::vector<std::string>{"real@60", "game@120"}));

  host::Time::SetTimeScale(0.0f);
  rec->events.clear();
  rec->StartCoroutine(GameWait(rec));
  Frames(300);
  EXPECT_TRUE(rec->events.empty()) << "a paused game never ends a game-time wait";
}

host::Routine Forever(Recorder* r) {
  for (;;) {
    r->Mark("tick");
    co_await host::NextFrame{};
  }
}

TEST_F(RoutineTest, StopsWithItsComponentOrOnRequest) {
  const auto id = rec->StartCoroutine(Forever(rec));
  Frames(3);
  rec->StopCoroutine(id);
  const auto ticks = rec->events.size();
  Frames(3);
  EXPECT_EQ(rec->events.size(), ticks);

  auto* other = world().CreateObject("other")->AddComponent<Recorder>();
  other->StartCoroutine(Forever(other));
  Frames(2);
  // Only the component is destroyed here, not its object, so the routine has to end with its
  // owner.
  world().Destroy(other->gameObject().components().front().get());
  Frames(1);  // destroyed at the end of this frame
  EXPECT_EQ(engine().routines().Count(), 0u);

  // Deactivating the object stops its routines too; a new one cannot start while inactive.
  rec->StartCoroutine(Forever(rec));
  object->SetActive(false);
  // The count falls inside SetActive itself; no frame is stepped in between.
  EXPECT_EQ(engine().routines().Count(), 0u);
  // An id of 0 means that no routine was started. The reason goes to the log.
  EXPECT_EQ(rec->StartCoroutine(Forever(rec)), 0u);
  EXPECT_TRUE(log.Contains("inactive"));
}

host::Routine Child(Recorder* r, int n) {
  r->Mark("child" + std::to_string(n) + "-start");
  co_await host::NextFrame{};
  r->Mark("child" + std::to_string(n) + "-end");
}

host::Routine Parent(Recorder* r) {
  r->Mark("parent-start");
  co_await Child(r, 1);
  r->Mark("between");
  co_await Child(r, 2);
  r->Mark("parent-end");
}

TEST_F(RoutineTest, NestedRoutinesResumeTheirCaller) {
  rec->StartCoroutine(Parent(rec));
  Frames(4);
  // When child 1 ends, the parent goes on in the same frame and starts child 2. That child asks
  // for NextFrame during frame 0, so it ends in frame 1, and the parent with it.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"parent-start@0", "child1-start@0",
                                                   "child1-end@0", "between@0", "child2-start@0",
                                                   "child2-end@1", "parent-end@1"}));
}

TEST_F(RoutineTest, StoppingTheParentStopsTheNestedChild) {
  const auto id = rec->StartCoroutine(Parent(rec));
  // It is child 1 that is suspended at this point, but the id belongs to the parent. Stopping it
  // has to end the whole chain, so "child1-end" never appears.
  rec->StopCoroutine(id);
  Frames(3);
  EXPECT_EQ(rec->events, (std::vector<std::string>{"parent-start@0", "child1-start@0"}));
}

host::Routine SelfStop(Recorder* r, host::RoutineId* id) {
  // The body starts running inside StartCoroutine, before the caller has stored the returned id.
  // This wait makes sure that *id is read only after that.
  co_await host::NextFrame{};
  r->StopCoroutine(*id);  // stopping itself while it runs
  co_await host::NextFrame{};
  r->Mark("not reached");
}

TEST_F(RoutineTest, WaitUntilAndSelfStop) {
  bool flag = false;
  // The closure is a temporary that dies with this statement while the coroutine lives on, so
  // captures would dangle. Parameters are copied into the coroutine's own frame, hence the two
  // pointers passed in.
  rec->StartCoroutine([](Recorder* r, bool* f) -> host::Routine {
    co_await host::WaitUntil{[f] { return *f; }};
    r->Mark("flag");
  }(rec, &flag));
  Frames(5);
  EXPECT_TRUE(rec->events.empty());
  flag = true;
  Frames(1);
  // Frames 0 to 4 ran with the flag down, so the sixth frame is number 5.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"flag@5"}));

  host::RoutineId id = 0;
  id = rec->StartCoroutine(SelfStop(rec, &id));
  Frames(4);
  EXPECT_EQ(rec->events.size(), 1u);
  EXPECT_EQ(engine().routines().Count(), 0u);
}

}  // namespace
