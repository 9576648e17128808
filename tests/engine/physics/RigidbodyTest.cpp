/*
 * Checks how a Rigidbody turns forces, gravity, drag, constraints and direct transform writes into
 * motion, and when it sleeps, leaves the world or is shown between steps. A typical test creates a
 * body, changes a setting or applies a force, calls Step and compares the result with a value
 * worked out from kStep. Many set gravity to zero first, so that only the effect under test moves
 * the body. The simulated pose is read from the Rigidbody and the shown pose from its transform,
 * and several tests compare the two.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Physics;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

struct ForceCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  ForceMode mode;
  bool torque;
  float expected;  // change of velocity (or angular velocity) along x after one step
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, OneStepChangesVelocityAsTheModeDefines) {
  const ForceCase& c = GetParam();
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Ball({0, 5, 0}, 0.5f);
  // A mass other than 1 separates the modes that divide by mass from those that do not: an Impulse
  // of 10 gives 5, a VelocityChange gives 10.
  rb.mass = 2.0f;
  rb.angularDrag = 0.0f;
  // TorqueImpulse expects 10 / 0.2 = 50, which the default cap of 7 would cut off.
  rb.maxAngularVelocity = 1000.0f;
  Step();  // the body exists and rests
  if (c.torque) {
    rb.AddTorque({10, 0, 0}, c.mode);
  } else {
    rb.AddForce({10, 0, 0}, c.mode);
  }
  Vector3 before = rb.position();
  Step();
  Vector3 change = c.torque ? rb.angularVelocity() : rb.velocity();
  // The tolerance is relative because the expected values run from about 0.042 (Force) to 50
  // (TorqueImpulse).
  EXPECT_NEAR(change.x, c.expected, std::fabs(c.expected) * 1e-4f) << c.name;
  EXPECT_NEAR(change.y, 0.0f, 1e-6f);
  EXPECT_NEAR(change.z, 0.0f, 1e-6f);
  if (!c.torque) {
    // The step moves the body with its new velocity, so the full change counts, not half of it as
    // for constant acceleration.
    EXPECT_NEAR(rb.position().x - before.x, c.expected * kStep, 1e-5f);
  }
  // Forces last one step only.
  Step();
  Vector3 after = c.torque ? rb.angularVelocity() : rb.velocity();
  EXPECT_NEAR(after.x, c.expected, std::fabs(c.expected) * 1e-4f);
}

// Sphere of radius 0.5 and mass 2: inertia 0.4 * m * r^2 = 0.2.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10.0f / 2.0f * kStep},
                      ForceCase{"Acceleration", ForceMode::Acceleration, false, 10.0f * kStep},
                      ForceCase{"Impulse", ForceMode::Impulse, false, 10.0f / 2.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 10.0f},
                      ForceCase{"TorqueForce", ForceMode::Force, true, 10.0f / 0.2f * kStep},
                      ForceCase{"TorqueAcceleration", ForceMode::Acceleration, true, 10.0f * kStep},
                      ForceCase{"TorqueImpulse", ForceMode::Impulse, true, 10.0f / 0.2f},
                      ForceCase{"TorqueVelocityChange", ForceMode::VelocityChange, true, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, GravityAcceleratesAndCanBeChanged) {
  Rigidbody& rb = Ball({0, 100, 0});
  Step(60);
  // 60 steps are half a second, so the speed reaches about -4.905.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 60 * kStep, 1e-3f);
  Physics::SetGravity({0, 0, 0});
  Vector3 v = rb.velocity();
  Step(10);
  EXPECT_NEAR(rb.velocity().y, v.y, 1e-5f);
  // Switched off for this body alone, so the new world gravity must leave its velocity unchanged.
  rb.useGravity = false;
  Physics::SetGravity({0, -20, 0});
  Step(10);
  EXPECT_NEAR(rb.velocity().y, v.y, 1e-5f);
  rb.useGravity = true;
  Step(1);
  EXPECT_NEAR(rb.velocity().y, v.y - 20 * kStep, 1e-4f);
}

TEST_F(PhysicsTest, LinearDragScalesVelocityPerStep) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Ball({0, 5, 0});
  rb.drag = 3.0f;
  rb.SetVelocity({10, 0, 0});
  Step();
  // Drag divides the velocity: 10 / 1.025 is about 9.756. Multiplying by 1 - 0.025 would give
  // 9.75, which the tolerance rejects.
  EXPECT_NEAR(rb.velocity().x, 10.0f / (1.0f + 3.0f * kStep), 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndFollowsItsTransform) {
  Rigidbody& rb = Box({0, 3, 0});
  rb.isKinematic = true;
  Step(30);
  EXPECT_NEAR(rb.position().y, 3.0f, 1e-6f);
  EXPECT_NEAR(rb.transform().position().y, 3.0f, 1e-6f);
  // For a kinematic body the transform is an input: the next step takes the new pose over.
  rb.transform().SetPosition({2, 4, 0});
  Step();
  EXPECT_NEAR(rb.position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(rb.position().y, 4.0f, 1e-5f);
  // Forces do nothing to it.
  rb.AddForce({1000, 0, 0}, ForceMode::Impulse);
  Step(5);
  EXPECT_NEAR(rb.position().x, 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicMovePositionPushesDynamicBodies) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& pusher = Box({0, 0, 0});
  pusher.isKinematic = true;
  Rigidbody& ball = Ball({1.2f, 0, 0}, 0.5f);
  Step();
  for (int i = 0; i < 60; ++i) {
    // Moves 2 / 120 per step, a speed of 2, so 60 steps cover exactly one unit.
    pusher.MovePosition(pusher.position() + Vector3(2.0f * kStep, 0, 0));
    Step();
  }
  EXPECT_NEAR(pusher.position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
  // The face ends at 1.5 and the ball's radius is 0.5, so its centre should be near 2.0; the limit
  // leaves 0.1 for overlap.
  EXPECT_GT(ball.position().x, 1.9f);  // pushed ahead of the box's face
  EXPECT_GT(ball.velocity().x, 1.0f);
}

TEST_F(PhysicsTest, WritingTheTransformTeleportsAndKeepsVelocity) {
  Rigidbody& rb = Ball({0, 50, 0});
  Step(20);
  Vector3 v = rb.velocity();
  rb.transform().SetPosition({5, 10, 0});
  Step();
  EXPECT_NEAR(rb.position().x, 5.0f, 1e-4f);
  // Gravity is added to the velocity first, and the new velocity then moves the body from the
  // written position. The speed goes from about -1.635 to -1.717, which lowers it by about 0.014.
  EXPECT_NEAR(rb.position().y, 10.0f + (v.y - 9.81f * kStep) * kStep, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, v.y - 9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsTest, TogglingKinematicKeepsThePoseAndStartsAtRest) {
  Rigidbody& rb = Box({0, 20, 0});
  Step(30);
  rb.isKinematic = true;
  Step();
  Vector3 held = rb.position();
  Step(10);
  // Compared exactly, since a kinematic body that nobody moves must not drift at all.
  EXPECT_EQ(rb.position(), held);
  // Moved while kinematic, made dynamic in the same frame: no jump is resolved.
  rb.transform().SetPosition({3, 8, 0});
  rb.isKinematic = false;
  Step();
  EXPECT_NEAR(rb.position().x, 3.0f, 1e-4f);
  // Only one step of gravity, about -0.082. The earlier fall is forgotten, and the move of some 12
  // units is not turned into a speed, which would be over a thousand units per second.
  EXPECT_NEAR(rb.velocity().y, -9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsTest, FreezeConstraintsHoldUnderForces) {
  Ground();
  Rigidbody& rb = Box({0, 3, 0});
  rb.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                   RigidbodyConstraints::FreezeRotation;
  for (int i = 0; i < 60; ++i) {
    rb.AddForce({50, 0, 30});
    rb.AddTorque({5, 5, 5});
    // Applied off centre, so it would both push the box along z and turn it if those axes were
    // free.
    rb.AddForceAtPosition({0, 0, 40}, rb.position() + Vector3(0.5f, 0.5f, 0));
    Step();
  }
  EXPECT_NEAR(rb.position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(rb.position().z, 0.0f, 1e-5f);
  // Half a second of free fall lowers it by about 1.25 to 1.75, still above its resting height of
  // 0.5.
  EXPECT_LT(rb.position().y, 2.5f);  // still falls
  EXPECT_NEAR(engine::Math::Angle(rb.rotation(), engine::Math::Identity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, FreezeRotationXAndZLeavesY) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Box({0, 3, 0});
  rb.constraints = 80;  // FreezeRotationX | FreezeRotationZ
  rb.angularDrag = 0.0f;
  rb.AddTorque({5, 5, 5}, ForceMode::VelocityChange);
  Step(10);
  Vector3 w = rb.angularVelocity();
  // Exact zero: a frozen axis gets no spin at all, rather than a strongly damped one.
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_NEAR(w.y, 5.0f, 1e-3f);
  Vector3 up = rb.rotation() * engine::Math::Up;
  // Turning about y alone leaves the up vector vertical, so any tilt about x or z would show here.
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, AngularSpeedIsCapped) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Ball({0, 3, 0});
  rb.angularDrag = 0.0f;
  rb.AddTorque({0, 0, 100}, ForceMode::VelocityChange);
  Step();
  // The default cap is 7, and it limits the length of the vector.
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 7.0f, 1e-3f);
  rb.maxAngularVelocity = 50.0f;
  rb.AddTorque({0, 0, 100}, ForceMode::VelocityChange);
  Step();
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 50.0f, 1e-2f);
}

TEST_F(PhysicsTest, RestingBodyFallsAsleepAndWakesWhenPushed) {
  Ground();
  Rigidbody& rb = Box({0, 0.6f, 0});
  // Five seconds, enough for the 0.1 drop to settle and the body to fall asleep.
  Step(600);
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_NEAR(rb.position().y, 0.5f, 0.02f);
  rb.AddForce({0, 500, 0}, ForceMode::Impulse);
  // The force wakes the body at once, before any step has run.
  EXPECT_FALSE(rb.IsSleeping());
  Step();
  EXPECT_GT(rb.position().y, 0.5f);
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(PhysicsTest, InterpolationShowsPosesBetweenStepsWithoutChangingTheSimulation) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& smooth = Ball({0, 0, 0}, 0.5f, "Smooth");
  Rigidbody& plain = Ball({0, 5, 0}, 0.5f, "Plain");
  smooth.interpolation = engine::RigidbodyInterpolation::Interpolate;
  smooth.SetVelocity({1, 0, 0});
  plain.SetVelocity({1, 0, 0});
  Step(4);
  // Half-step frames: every other frame has no physics step.
  for (int i = 0; i < 9; ++i) engine_->Frame(kStep / 2);
  EXPECT_NEAR(smooth.position().x, plain.position().x, 1e-6f);  // the simulation is the same
  float shown = smooth.transform().position().x;
  EXPECT_LT(shown, smooth.position().x);
  // Interpolation lags by at most one step, which is 1 * kStep at this speed.
  EXPECT_GT(shown, smooth.position().x - 1.0f * kStep - 1e-6f);
  EXPECT_NEAR(plain.transform().position().x, plain.position().x, 1e-6f);

  smooth.interpolation = engine::RigidbodyInterpolation::Extrapolate;
  engine_->Frame(kStep / 2);
  float ahead = smooth.transform().position().x;
  // Equality is allowed, because a frame that ends right on a step has nothing to extrapolate.
  EXPECT_GE(ahead, smooth.position().x);
  EXPECT_LE(ahead, smooth.position().x + 1.0f * kStep + 1e-6f);
  // A write between steps is a teleport, not something interpolation overwrites.
  smooth.transform().SetPosition({10, 0, 0});
  engine_->Frame(kStep / 2);
  engine_->Frame(kStep / 2);
  // Two half frames hold one step. The body starts from the written x = 10 and keeps its velocity
  // of 1, so it advances by one kStep.
  EXPECT_NEAR(smooth.position().x, 10.0f + kStep, 1e-4f);
}

TEST_F(PhysicsTest, BodyAddedThisFrameTakesForcesAtOnce) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Ball({0, 0, 0});
  rb.mass = 4.0f;
  rb.AddForce({8, 0, 0}, ForceMode::Impulse);  // before any step
  // The impulse shows in the velocity immediately, 8 / 4 = 2, using the mass set just before. The
  // check after the step proves that it is not applied a second time.
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);
  Step();
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, DisabledBodyLeavesTheWorldAndComesBackWithItsVelocity) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& rb = Ball({0, 0, 0});
  rb.SetVelocity({1, 0, 0});
  Step();
  EXPECT_EQ(physics().bodyCount(), 1);
  rb.gameObject().SetActive(false);
  // Deactivating removes the body right away, with no step in between.
  EXPECT_EQ(physics().bodyCount(), 0);
  Step(10);
  rb.gameObject().SetActive(true);
  Step();
  EXPECT_EQ(physics().bodyCount(), 1);
  // The ten steps spent out of the world must not cost the body its velocity.
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, ChildBodyUnderMovingParentBodyIsNotTeleportedByTheParentsWrite) {
  // Both dynamic, nested: the parent's write-back moves the child's transform,
  // which must not count as a teleport of the child.
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& parent = Ball({0, 0, 0}, 0.5f, "Parent");
  auto& childObject = scene().CreateGameObject("Child", &parent.gameObject());
  // Sets the world position, so the child starts 3 units to the side, clear of the parent's
  // collider.
  childObject.transform().SetPosition({3, 0, 0});
  childObject.AddComponent<engine::SphereCollider>();
  Rigidbody& child = childObject.AddComponent<Rigidbody>();
  parent.SetVelocity({0, 1, 0});
  child.SetVelocity({0, 0, 0});
  Step(60);
  EXPECT_NEAR(child.position().y, 0.0f, 1e-4f);
  // The parent rises by 0.5 in these 60 steps. A child carried along would end at y = 0.5, so its
  // own transform has to be written back to stay at 0.
  EXPECT_NEAR(childObject.transform().position().y, 0.0f, 1e-4f);
  EXPECT_NEAR(parent.position().y, 60 * kStep, 1e-3f);
}

}  // namespace
}  // namespace physics_test
