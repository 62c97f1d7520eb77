// Orthographic cameras: screen <-> world conversion, parents, aspect, and the main camera.
#include <gtest/gtest.h>

#include "host/core/GameObject.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Checks an orthographic camera's conversions between screen pixels, whose y runs down from the
// top-left, and world units, whose y runs up. The tests put cameras on objects in the fixture's
// world and compare results with values worked out from the size held by the static Screen. That
// size is shared state, so it is set after the base SetUp and reset before the base TearDown.
class CameraTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
};

TEST_F(CameraTest, ScreenCornersMapToTheViewEdges) {
  auto* go = world().CreateObject("cam");
  go->localPosition = {2.0f, -1.0f, -10.0f};
  auto* cam = go->AddComponent<host::Camera>();
  cam->orthographicSize = 5.0f;
  // The view is 10 units high and takes its width from the aspect: 5 * 0.5625 = 2.8125 to each
  // side, so the top-left pixel lands at (-0.8125, 4).
  const float halfWidth = 5.0f * 540.0f / 960.0f;

  struct Case {
    host::Vec3 screen;
    host::Vec2 world;
  };
  const Case cases[] = {
      {{270, 480, 0}, {2.0f, -1.0f}},                     // centre
      {{0, 0, 0}, {2.0f - halfWidth, -1.0f + 5.0f}},      // top-left
      {{540, 960, 0}, {2.0f + halfWidth, -1.0f - 5.0f}},  // bottom-right
      {{540, 0, 0}, {2.0f + halfWidth, 4.0f}},
  };
  for (const Case& c : cases) {
    const host::Vec3 w = cam->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f) << c.screen.x << "," << c.screen.y;
    EXPECT_NEAR(w.y, c.world.y, 1e-4f) << c.screen.x << "," << c.screen.y;
    // One world unit spans 96 pixels here, so rounding in w grows on the way back; hence the wider
    // tolerance.
    const host::Vec3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
  }
}

TEST_F(CameraTest, FollowsItsParentAndTheScreenAspect) {
  auto* rig = world().CreateObject("rig");
  auto* go = world().CreateObject("cam", rig);
  auto* cam = go->AddComponent<host::Camera>();
  cam->orthographicSize = 2.0f;
  rig->localPosition = {0.0f, 10.0f, 0.0f};
  EXPECT_NEAR(cam->ScreenToWorldPoint({270, 480, 0}).y, 10.0f, 1e-5f);

  // A landscape window widens the view; the height stays 2 * size.
  host::Screen::SetSize(1920, 1080);
  EXPECT_NEAR(cam->aspect(), 1920.0f / 1080.0f, 1e-5f);
  EXPECT_NEAR(cam->ScreenToWorldPoint({0, 0, 0}).x, -2.0f * 1920.0f / 1080.0f, 1e-4f);
  // The bottom edge is the rig's y minus the size: 10 - 2 = 8.
  EXPECT_NEAR(cam->ScreenToWorldPoint({0, 1080, 0}).y, 8.0f, 1e-4f);
  // 1080 pixels over 4 units of height give 270.
  EXPECT_NEAR(cam->PixelsPerUnit(), 270.0f, 1e-3f);
}

TEST_F(CameraTest, MainCameraPrefersTheTagAndSkipsDisabledOnes) {
  EXPECT_EQ(host::Camera::main(), nullptr);
  auto* a = world().CreateObject("a")->AddComponent<host::Camera>();
  auto* bObject = world().CreateObject("b");
  auto* b = bObject->AddComponent<host::Camera>();
  EXPECT_EQ(host::Camera::main(), a);
  bObject->tag = "MainCamera";
  EXPECT_EQ(host::Camera::main(), b);
  bObject->SetActive(false);
  EXPECT_EQ(host::Camera::main(), a);

  b->depth = -1;
  bObject->SetActive(true);
  a->depth = 3;
  ASSERT_EQ(host::Camera::allCameras().size(), 2u);
  // b was created and re-enabled after a, so its place in front comes from its lower depth.
  EXPECT_EQ(host::Camera::allCameras().front(), b);
  world().DestroyImmediate(bObject);
  EXPECT_EQ(host::Camera::allCameras().size(), 1u);
}

}  // namespace
