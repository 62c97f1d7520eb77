// Collider queries: overlap areas, points and rays by layer mask, following moving objects.
#include <gtest/gtest.h>

#include <vector>

#include "host/core/GameObject.hpp"
#include "host/physics/BoxCollider2D.hpp"
#include "host/physics/Physics2D.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using host::Physics2D::OverlapArea;
using host::Physics2D::Raycast;
using testing_support::HostTest;

// Checks which box collider an area, point or ray query returns under a layer mask. The tests
// build colliders through Box and compare the returned pointer with them, so picking the wrong box
// fails as surely as a miss. Queries are static and take no world, and they must reflect each
// collider's current transform and active state.
class Physics2DTest : public HostTest {
 protected:
  host::BoxCollider2D* Box(const char* name, host::Vec3 pos, host::Vec2 size, int layer,
                           host::GameObject* parent = nullptr) {
    auto* go = world().CreateObject(name, parent);
    go->localPosition = pos;
    go->layer = layer;
    auto* c = go->AddComponent<host::BoxCollider2D>();
    c->size = size;
    return c;
  }
  // Bit n of a mask stands for layer n, so these match the 11 and 12 passed to Box.
  static constexpr std::uint32_t kTiles = 1u << 11;
  static constexpr std::uint32_t kBoard = 1u << 12;
};

TEST_F(Physics2DTest, OverlapAreaFindsTheBoxUnderAThinStripByLayer) {
  auto* tile = Box("simple_1", {0, 0, 0}, {1, 2}, 11);  // y from -1 to 1
  auto* board = Box("board", {0, 0, 0}, {10, 20}, 12);

  struct Case {
    host::Vec2 a;
    host::Vec2 b;
    std::uint32_t mask;
    host::BoxCollider2D* expected;
  };
  // The first corner is the upper one, so a.y is greater than b.y and the query must cope with
  // that order. The tile's top is at 1: a strip ending at 0.95 touches it, one ending at 1.05 does
  // not.
  const Case cases[] = {
      {{0.2f, 0.5f}, {0.201f, 0.3f}, kTiles, tile},       // finger on the tile
      {{0.2f, 1.15f}, {0.201f, 0.95f}, kTiles, tile},     // strip reaches 0.2 below the finger
      {{0.2f, 1.25f}, {0.201f, 1.05f}, kTiles, nullptr},  // just out of reach
      {{0.2f, 1.25f}, {0.201f, 1.05f}, kBoard, board},
      {{0.2f, 0.5f}, {0.201f, 0.3f}, 0u, nullptr},            // empty mask sees nothing
      {{0.2f, 0.5f}, {0.201f, 0.3f}, kTiles | kBoard, tile},  // both hold a: first enabled
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverlapArea(c.a, c.b, c.mask), c.expected) << c.a.x << "," << c.a.y;
  }
  std::vector<host::BoxCollider2D*> all;
  EXPECT_EQ(host::Physics2D::OverlapAreaAll({0, 0}, {0.1f, 0.1f}, all), 2);
}

TEST_F(Physics2DTest, NearestBoxToTheFingerWinsWhenTwoRowsOverlapTheStrip) {
  auto* lower = Box("simple_lower", {0, -1.1f, 0}, {1, 2}, 11);  // top edge at -0.1
  auto* upper = Box("simple_upper", {0, 1.0f, 0}, {1, 2}, 11);   // bottom edge at 0
  // This strip touches both boxes, as it runs from 0.05 to -0.15. Its first corner lies inside
  // upper, which wins although lower was created first.
  EXPECT_EQ(OverlapArea({0, 0.05f}, {0.001f, -0.15f}, kTiles), upper);
  // Starting at -0.02, in the gap between the rows, the strip goes down and meets lower alone.
  EXPECT_EQ(OverlapArea({0, -0.02f}, {0.001f, -0.22f}, kTiles), lower);
}

TEST_F(Physics2DTest, CollidersFollowTransformsScaleAndActivation) {
  auto* root = world().CreateObject("root");
  root->localScale = {2.0f, 2.0f, 1.0f};
  auto* c = Box("simple_child", {1, 0, 0}, {1, 1}, 11, root);  // world centre (2,0), 2x2
  // The offset is in local units, so the root's scale doubles it to 1; the bounds become (1, 0) to
  // (3, 2).
  c->offset = {0.0f, 0.5f};                                    // world centre (2,1)
  const host::Bounds2D b = c->WorldBounds();
  EXPECT_NEAR(b.min.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.max.y, 2.0f, 1e-5f);
  EXPECT_EQ(host::Physics2D::OverlapPoint({2.9f, 1.9f}), c);

  root->localPosition = {10, 0, 0};
  // The move shifts the bounds to x from 11 to 13, so the old point must miss without any frame
  // being run.
  EXPECT_EQ(host::Physics2D::OverlapPoint({2.9f, 1.9f}), nullptr);
  EXPECT_EQ(host::Physics2D::OverlapPoint({12.0f, 1.0f}), c);

  root->SetActive(false);
  EXPECT_EQ(host::Physics2D::OverlapPoint({12.0f, 1.0f}), nullptr);
  root->SetActive(true);
  c->SetEnabled(false);
  EXPECT_EQ(host::Physics2D::OverlapPoint({12.0f, 1.0f}), nullptr);
  c->SetEnabled(true);
  world().DestroyImmediate(root);
  EXPECT_TRUE(host::BoxCollider2D::All().empty());
}

TEST_F(Physics2DTest, RaysWithZeroDirectionAskWhatHoldsThePoint) {
  auto* board = Box("board", {0, 0, 0}, {4, 4}, 12);
  // A zero direction cannot be normalised, so the query acts as a point test and reports distance
  // 0.
  const auto hit = Raycast({1, 1}, {0, 0}, 100.0f, kBoard);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, board);
  EXPECT_FLOAT_EQ(hit.distance, 0.0f);
  EXPECT_FALSE(Raycast({3, 3}, {0, 0}, 100.0f, kBoard));
  EXPECT_FALSE(Raycast({1, 1}, {0, 0}, 100.0f, kTiles));
}

TEST_F(Physics2DTest, RaysHitTheNearestBoxWithinReach) {
  Box("far", {10, 0, 0}, {2, 2}, 0);
  auto* near = Box("near", {5, 0, 0}, {2, 2}, 0);
  // The direction has length 2, yet the distance is in world units: near's left edge is at 5 - 1 =
  // 4. The far box was created first, so creation order does not decide.
  const auto hit = Raycast({0, 0}, {2, 0}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
  EXPECT_NEAR(hit.point.x, 4.0f, 1e-5f);
  EXPECT_FALSE(Raycast({0, 0}, {1, 0}, 3.5f));    // too short
  EXPECT_FALSE(Raycast({0, 0}, {0, 1}, 100.0f));  // wrong way
  EXPECT_FALSE(Raycast({0, 0}, {-1, 0}, 100.0f));
}

}  // namespace
