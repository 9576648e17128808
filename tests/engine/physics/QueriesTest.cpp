/*
 * Checks ray casts, sphere casts, sphere overlaps and collider bounds against small scenes whose
 * distances can be worked out by hand. The tests query freshly built objects without stepping
 * first. When a layer, scale or centre is changed after an earlier query, they run a Step before
 * querying again.
 */
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderWithItsData) {
  auto& ground = Ground();
  Rigidbody& ball = Ball({0, 3, 0}, 0.5f);
  ball.isKinematic = true;
  RaycastHit hit;
  // Seen before any step: colliders join the world when they are enabled.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The ball's top is at 3 + 0.5 = 3.5, so a ray from y = 10 travels 6.5. The ground lies on the
  // same line but farther away.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody.Get(), &ball);
  EXPECT_EQ(hit.collider.Get(), ball.gameObject().GetComponent<SphereCollider>());
  EXPECT_EQ(hit.transform.Get(), &ball.transform());
  ASSERT_TRUE(Physics::Raycast({5, 10, 0}, {0, -2, 0}, hit));  // direction need not be unit length
  // Distance is in world units, not multiples of the direction: the vector of length 2 still gives
  // 10, not 5.
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
  EXPECT_EQ(hit.transform.Get(), &ground.transform());
  // The ground has a collider but no Rigidbody, so this handle must be reset from the ball found
  // earlier.
  EXPECT_TRUE(hit.rigidbody.IsNull());
  EXPECT_FALSE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, 9.0f));  // too short
  EXPECT_FALSE(Physics::Raycast({5, 10, 0}, {0, 1, 0}));
  // A zero direction counts as a miss.
  EXPECT_FALSE(Physics::Raycast({5, 10, 0}, {0, 0, 0}));
}

TEST_F(PhysicsTest, RaycastHonoursLayerMasksAndTriggerSettings) {
  Ground();
  auto& zone = scene().CreateGameObject("Zone");
  zone.transform().SetPosition({0, 2, 0});
  zone.AddComponent<BoxCollider>().isTrigger = true;
  auto& wall = scene().CreateGameObject("Wall");
  wall.transform().SetPosition({0, 4, 0});
  wall.AddComponent<BoxCollider>();
  wall.SetLayer(6);
  RaycastHit hit;
  // From above, the ray meets Wall (top 4.5), Zone (top 2.5) and Ground (top 0). The queries below
  // remove them in that order to show which filter applied.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, INFINITY, ~(1 << 6)));
  EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, INFINITY, ~(1 << 6), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  // This switch governs calls that pass no trigger setting. An explicit Collide, as in the last
  // query before the layer change, overrides it.
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, INFINITY, ~(1 << 6)));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, INFINITY, ~(1 << 6), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
  // Ignore Raycast (layer 2) is left out by default.
  wall.SetLayer(2);
  Step();
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, INFINITY));
  // Wall is skipped by the default mask and Zone because the trigger switch is still off, which
  // leaves Ground.
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
}

TEST_F(PhysicsTest, RaycastAllListsEveryColliderNearestFirst) {
  for (int i = 0; i < 4; ++i) {
    auto& go = scene().CreateGameObject("Plate" + std::to_string(i));
    // Centres are at y = 1, 3, 5 and 7, so the last plate created is the first one the ray meets.
    go.transform().SetPosition({0, 1.0f + 2.0f * static_cast<float>(i), 0});
    go.AddComponent<BoxCollider>().size = {1, 0.2f, 1};
  }
  auto hits = Physics::RaycastAll({0, 20, 0}, {0, -1, 0});
  // Must be an ASSERT, since the loop below indexes four hits.
  ASSERT_EQ(hits.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[static_cast<std::size_t>(i)].collider->gameObject().name(), "Plate" + std::to_string(3 - i));
  }
  // Plate3 is centred at 7 and 0.2 thick, so its top is at 7.1.
  EXPECT_NEAR(hits[0].distance, 20.0f - 7.1f, 1e-3f);
}

TEST_F(PhysicsTest, SphereCastStopsWhereTheSphereTouches) {
  auto& wall = scene().CreateGameObject("Wall");
  wall.transform().SetPosition({5, 0, 0});
  wall.AddComponent<BoxCollider>().size = {1, 10, 10};
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit));
  // The distance is how far the sphere's centre travels, while the hit point lies on the wall
  // itself.
  EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);  // face at 4.5, minus the radius
  EXPECT_NEAR(hit.point.x, 4.5f, 2e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 3.0f));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {-1, 0, 0}, hit));
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingCollidersOnce) {
  Ground();
  Rigidbody& a = Ball({0, 1, 0}, 0.5f, "A");
  a.isKinematic = true;
  auto& childOfA = scene().CreateGameObject("AChild", &a.gameObject());
  // The child has no Rigidbody of its own. Its centre is at y = 1.8, 1.0 from the query centre and
  // within the combined radii of 0.9 + 0.3, so it must be listed separately from A.
  childOfA.transform().SetLocalPosition({0, 0.8f, 0});
  childOfA.AddComponent<SphereCollider>().radius = 0.3f;
  Ball({4, 1, 0}, 0.5f, "Far").isKinematic = true;
  auto found = Physics::OverlapSphere({0, 0.8f, 0}, 0.9f);
  std::vector<std::string> names;
  for (auto* c : found) names.push_back(c->gameObject().name());
  // Sorted so that the check does not depend on the order of the results.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "AChild", "Ground"}));
  a.gameObject().SetLayer(5);
  Step();
  auto onLayer5 = Physics::OverlapSphere({0, 0.8f, 0}, 0.9f, 1 << 5);
  // The mask is tested against the collider's own object: AChild keeps its layer when its parent
  // moves to layer 5.
  ASSERT_EQ(onLayer5.size(), 1u);
  EXPECT_EQ(onLayer5[0]->gameObject().name(), "A");
  EXPECT_EQ(Physics::OverlapSphere({0, 0.8f, 0}, 0.9f, ~(1 << 5)).size(), 2u);
  EXPECT_TRUE(Physics::OverlapSphere({10, 10, 10}, 0.5f).empty());
}

TEST_F(PhysicsTest, BoundsFollowRotationAndScale) {
  auto& go = scene().CreateGameObject("Box");
  go.transform().SetPosition({1, 2, 3});
  go.transform().SetLocalScale({2, 1, 1});
  go.transform().SetRotation(engine::Math::Euler(0, 0, 90));
  auto& box = go.AddComponent<BoxCollider>();
  box.size = {1, 2, 3};
  // Size {1, 2, 3} times scale {2, 1, 1} gives {2, 2, 3}; the bounds hold half of that along the
  // world axes after the turn.
  engine::Bounds b = box.bounds();
  EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-4f);  // the y size (2) now lies along x
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-4f);  // the scaled x size (2) along y
  EXPECT_NEAR(b.extents.z, 1.5f, 1e-4f);
  // The simulated shape has the same size: a ray meets its face.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 10, 3}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, ScalingATransformResizesItsCollider) {
  auto& go = scene().CreateGameObject("Pad");
  go.AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  go.transform().SetLocalScale({1, 4, 1});
  Step();
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // Scaling y by 4 turns the half height of 0.5 into 2.
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  go.GetComponent<BoxCollider>()->center = {0, 1, 0};
  Step();
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The centre offset is scaled as well: 1 * 4 = 4, plus the half height of 2, puts the top at 6.
  EXPECT_NEAR(hit.point.y, 6.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
