/*
 * Checks rotation maths and the transform hierarchy by their effects. Rotations are judged by
 * where they turn unit vectors, or by the dot product of two quaternions. The hierarchy tests set
 * local or world values on one object and read the other kind back, from the same object or a
 * relative. Parent links decide poses, active state, path lookup and change counts alike, so these
 * tests build a small tree first, then move, reparent or search it.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

class TransformTest : public testsupport::EngineTest {};

TEST_F(TransformTest, EulerAnglesFollowTheWorldConvention) {
  // y 90: forward turns to the right; z 90: right turns up; x 90: forward turns down.
  ExpectNear(Math::Euler(0, 90, 0) * Math::Forward, {1, 0, 0});
  ExpectNear(Math::Euler(0, 0, 90) * Math::Right, {0, 1, 0});
  ExpectNear(Math::Euler(90, 0, 0) * Math::Forward, {0, -1, 0});
  // Applied about z first, then x, then y.
  Quaternion composed = Math::AngleAxis(30, Math::Up) * Math::AngleAxis(20, Math::Right) * Math::AngleAxis(10, Math::Forward);
  Quaternion euler = Math::Euler(20, 30, 10);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1 rather than the components with each other.
  EXPECT_NEAR(std::fabs(glm::dot(composed, euler)), 1.0f, 1e-6f);
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 100, 5}, Vector3{0, 270, 180}, Vector3{45, 0, 0}}) {
    Quaternion q = Math::Euler(e);
    // The angles may come back as other numbers, for instance -10 for 350, so the test compares
    // the rotations they build.
    Quaternion back = Math::Euler(Math::EulerAngles(q));
    EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST_F(TransformTest, LookAndFromToRotations) {
  ExpectNear(Math::LookRotation({1, 0, 0}) * Math::Forward, {1, 0, 0});
  // Forward could also reach -z by a half turn about x, which would leave the object upside down;
  // checking up rules that out.
  ExpectNear(Math::LookRotation({0, 0, -1}) * Math::Up, {0, 1, 0});
  ExpectNear(Math::LookRotation({0, 1, 0}) * Math::Forward, {0, 1, 0});  // parallel to up: still a rotation
  ExpectNear(Math::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0), {0, 1, 0});
  // Halfway from 0 to 90 degrees is 45 about y, which turns forward to (sin 45, 0, cos 45).
  ExpectNear(Math::Slerp(Math::Identity(), Math::Euler(0, 90, 0), 0.5f) * Math::Forward,
             {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
}

TEST_F(TransformTest, WorldPoseComposesThroughTheHierarchy) {
  GameObject& parent = scene().CreateGameObject("P");
  GameObject& child = scene().CreateGameObject("C", &parent);
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalRotation(Math::Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by the
  // parent's 10 along x.
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  child.transform().SetPosition({10, 5, 0});
  // The world offset from the parent is (0, 5, 0); a turn about y leaves it alone and undoing the
  // scale of 2 halves it.
  ExpectNear(child.transform().localPosition(), {0, 2.5f, 0});
  ExpectNear(parent.transform().InverseTransformPoint(child.transform().position()), {0, 2.5f, 0});
}

TEST_F(TransformTest, SetParentKeepsOrRecomputesTheWorldPose) {
  GameObject& parent = scene().CreateGameObject("P");
  parent.transform().SetPosition({5, 5, 0});
  parent.transform().SetRotation(Math::Euler(0, 0, 90));
  GameObject& a = scene().CreateGameObject("A");
  a.transform().SetPosition({1, 2, 3});
  a.transform().SetParent(&parent.transform(), true);
  ExpectNear(a.transform().position(), {1, 2, 3});
  GameObject& b = scene().CreateGameObject("B");
  b.transform().SetPosition({1, 0, 0});
  b.transform().SetParent(&parent.transform(), false);
  ExpectNear(b.transform().localPosition(), {1, 0, 0});
  // With false the local (1, 0, 0) stays, so the parent's quarter turn makes it (0, 1, 0), added
  // to (5, 5, 0).
  ExpectNear(b.transform().position(), {5, 6, 0});
  EXPECT_EQ(parent.transform().childCount(), 2);
  EXPECT_EQ(scene().rootObjects().size(), 1u);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDeactivates) {
  GameObject& parent = scene().CreateGameObject("P");
  parent.SetActive(false);
  GameObject& a = scene().CreateGameObject("A");
  a.transform().SetParent(&parent.transform());
  // The object's own active flag is not touched here: its state follows the parent, so detaching
  // it below brings it back.
  EXPECT_FALSE(a.activeInHierarchy());
  a.transform().SetParent(nullptr);
  EXPECT_TRUE(a.activeInHierarchy());
}

TEST_F(TransformTest, FindWalksPathsAndRefusesCycles) {
  GameObject& root = scene().CreateGameObject("Root");
  GameObject& body = scene().CreateGameObject("Body", &root);
  GameObject& head = scene().CreateGameObject("Head", &body);
  EXPECT_EQ(root.transform().Find("Body/Head"), &head.transform());
  EXPECT_EQ(root.transform().Find("Body/Nope"), nullptr);
  EXPECT_EQ(scene().Find("Root/Body/Head"), &head);
  EXPECT_EQ(scene().Find("Head"), &head);
  // Head lies below Root, so this would close a loop; the call leaves Root without a parent.
  root.transform().SetParent(&head.transform());
  EXPECT_EQ(root.transform().parent(), nullptr);
}

TEST_F(TransformTest, ChangeCountMovesForDescendantsOfAMovedParent) {
  GameObject& parent = scene().CreateGameObject("P");
  GameObject& child = scene().CreateGameObject("C", &parent);
  auto before = child.transform().changeCount();
  // The child's local pose stays as it was; its count must still rise, because its world pose has
  // changed.
  parent.transform().SetPosition({1, 0, 0});
  EXPECT_GT(child.transform().changeCount(), before);
}
