// Component lifecycle order, activation through the hierarchy, deferred destruction, find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Engine.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Probe components write lines such as "a:Awake" into one shared log, and the tests compare these
// lines with an expected order after adding, stepping frames, activating, destroying or unloading.
// Note follows this pointer unchecked, so it has to be set before a probe wakes. The fixture
// points it at its own vector once the base set-up is done. The last test needs no log and checks
// positions through parent and child instead.
std::vector<std::string>* g_log = nullptr;

struct Probe : host::Component {
  std::string id;
  explicit Probe(std::string name) : id(std::move(name)) {}
  void Note(const char* what) { g_log->push_back(id + ":" + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
};

class LifecycleTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    g_log = &events;
  }
  void TearDown() override {
    // The base goes first because probes still alive at this point may log while the world is
    // taken down, and Note then needs a valid pointer.
    HostTest::TearDown();
    g_log = nullptr;
  }
  // Empties the log as it reads it, so each comparison sees just the lines since the last one. The
  // vector object itself stays in place, which keeps g_log valid.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, OrderFromAddToDestroy) {
  auto* go = world().CreateObject("a");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(Take(), (Lines{"a:Awake", "a:OnEnable"}));
  // Start is put off until the first frame, where it comes just before the first Update. The
  // second frame has no Start line.
  Frames(1);
  EXPECT_EQ(Take(), (Lines{"a:Start", "a:Update", "a:LateUpdate"}));
  Frames(1);
  EXPECT_EQ(Take(), (Lines{"a:Update", "a:LateUpdate"}));
  world().Destroy(go);
  EXPECT_EQ(world().Find("a"), nullptr) << "a destroyed object is no longer found";
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(Take(), (Lines{"a:OnDisable", "a:OnDestroy"}));
  EXPECT_EQ(world().objects().size(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationParentsFirst) {
  auto* parent = world().CreateObject("parent");
  // The parent is inactive before the probes are added, so adding them must not wake them.
  parent->SetActive(false);
  auto* child = world().CreateObject("child", parent);
  parent->AddComponent<Probe>("p");
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  Frames(1);
  EXPECT_TRUE(Take().empty()) << "inactive components neither start nor update";

  parent->SetActive(true);
  // Activation goes down the tree and deactivation comes back up: the child is disabled before its
  // parent.
  EXPECT_EQ(Take(), (Lines{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(Take(), (Lines{"c:OnDisable", "p:OnDisable"}));
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"p:OnEnable", "c:OnEnable"})) << "Awake runs once";
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButKeepsItsObject) {
  auto* go = world().CreateObject("a");
  auto* probe = go->AddComponent<Probe>("a");
  Frames(1);
  Take();
  probe->SetEnabled(false);
  Frames(1);
  // The frame added no Update or LateUpdate line. Enabling again logs OnEnable at once, without a
  // frame and without a second Awake.
  EXPECT_EQ(Take(), (Lines{"a:OnDisable"}));
  probe->SetEnabled(true);
  EXPECT_EQ(Take(), (Lines{"a:OnEnable"}));
}

TEST_F(LifecycleTest, SceneUnloadKeepsPersistentObjects) {
  auto* kept = world().CreateObject("kept");
  world().DontDestroyOnLoad(kept);
  // Never marked persistent itself: it takes this from its parent, as the IsPersistent check below
  // confirms.
  auto* child = world().CreateObject("kept-child", kept);
  world().CreateObject("scene-only")->AddComponent<Probe>("s");
  Take();
  world().UnloadScene();
  // Unloading needs no frame, unlike Destroy: the probe is already gone when the call returns.
  EXPECT_EQ(Take(), (Lines{"s:OnDisable", "s:OnDestroy"}));
  EXPECT_EQ(world().Find("kept"), kept);
  EXPECT_EQ(kept->FindChild("kept-child"), child);
  EXPECT_TRUE(child->IsPersistent());
  EXPECT_EQ(world().Find("scene-only"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenChildrenFirst) {
  auto* parent = world().CreateObject("parent");
  auto* child = world().CreateObject("child", parent);
  parent->AddComponent<Probe>("p");
  child->AddComponent<Probe>("c");
  Frames(1);
  Take();
  world().Destroy(parent);
  world().Destroy(child);  // asked twice in one frame: still destroyed once
  Frames(1);
  // There are two passes: the whole subtree is disabled before anything in it is destroyed, and
  // the child comes first in both.
  EXPECT_EQ(Take(), (Lines{"c:OnDisable", "p:OnDisable", "c:OnDestroy", "p:OnDestroy"}));
  EXPECT_TRUE(world().objects().empty());
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveComponents) {
  world().CreateObject("a")->AddComponent<Probe>("a");
  auto* hidden = world().CreateObject("b");
  hidden->AddComponent<Probe>("b");
  // This probe has already woken, so it is the inactive state alone that keeps "b" out of the
  // pause log.
  hidden->SetActive(false);
  Take();
  engine().SetApplicationPaused(true);
  engine().SetApplicationPaused(false);
  EXPECT_EQ(Take(), (Lines{"a:Pause", "a:Resume"}));
}

TEST_F(LifecycleTest, WorldPositionsFollowTheParentChain) {
  auto* parent = world().CreateObject("parent");
  parent->localPosition = {10, 0, 0};
  parent->localScale = {2, 2, 1};
  auto* child = world().CreateObject("child", parent);
  child->localPosition = {1, 3, 0};
  // The parent's scale is applied before its offset: 10 + 2 * 1 = 12 and 0 + 2 * 3 = 6.
  EXPECT_EQ(child->position(), (host::Vec3{12, 6, 0}));
  child->SetPosition({0, 0, 0});
  // The same step backwards: (0 - 10) / 2 = -5.
  EXPECT_EQ(child->localPosition, (host::Vec3{-5, 0, 0}));
  parent->localRotationZ = 90.0f;
  // The child sits at (-5, 0), so its point (1, 0) is (-4, 0) for the parent. Scaled by 2 that is
  // (-8, 0), turned by 90 degrees (0, -8), and with the offset (10, -8).
  const host::Vec3 p = child->TransformPoint({1, 0, 0});
  EXPECT_NEAR(p.x, 10.0f, 1e-4f);
  EXPECT_NEAR(p.y, -8.0f, 1e-4f);
  // Re-parenting with the world position kept.
  auto* other = world().CreateObject("other");
  other->localPosition = {100, 100, 0};
  const host::Vec3 before = child->position();
  child->SetParent(other, true);
  EXPECT_NEAR(child->position().x, before.x, 1e-4f);
  EXPECT_NEAR(child->position().y, before.y, 1e-4f);
  EXPECT_EQ(other->FindChild("child"), child);
  EXPECT_EQ(parent->FindChild("child"), nullptr);
}

}  // namespace
