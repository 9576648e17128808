/*
 * Checks that joints keep their limits, motors, springs and drives under load, that they follow
 * their connected body as it comes and goes, and that whole ragdolls stay together. The small
 * tests switch gravity off or hang one body from the world, so the expected angle can be worked
 * out by hand. The ragdoll tests measure how far the two anchor points of a joint drift apart,
 * through WorstJointGap. The last test runs the same scene twice and compares a hash of the poses,
 * which allows no rounding difference at all.
 */
#include <cmath>
#include <cstring>

#include "PhysicsFixture.h"
#include "support/RagdollFixture.h"

namespace physics_test {
namespace {

using engine::ConfigurableJoint;
using engine::ConfigurableJointMotion;
using engine::ForceMode;
using engine::HingeJoint;
using engine::Math::AngleAxis;
using engine::Physics;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;

// Builds a door hanging free at y = 2; the caller adds the hinge. Angular drag is off, so nothing
// but the hinge slows the turning.
Rigidbody& Door(engine::Scene& scene) {
  auto& go = scene.CreateGameObject("Door");
  go.transform().SetPosition({0, 2, 0});
  go.AddComponent<engine::BoxCollider>().size = {0.2f, 1.0f, 1.0f};
  auto& rb = go.AddComponent<Rigidbody>();
  rb.angularDrag = 0.0f;
  return rb;
}

TEST_F(PhysicsTest, HingeLimitsHoldBothWays) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& door = Door(scene());
  auto& hinge = door.gameObject().AddComponent<HingeJoint>();
  hinge.axis = {1, 0, 0};
  hinge.useLimits = true;
  hinge.limits = {-10, 60};
  // The first step sets the hinge up in the door's present pose, and that pose counts as angle 0.
  Step();
  EXPECT_NEAR(hinge.angle(), 0.0f, 1e-3f);
  for (int i = 0; i < 240; ++i) {
    // The torque is added again before each step, so the door keeps being pressed against the
    // limit instead of being pushed once and swinging back.
    door.AddTorque({3, 0, 0});
    Step();
  }
  EXPECT_NEAR(hinge.angle(), 60.0f, 2.0f);
  // The angle is the door's own turn about the axis.
  EXPECT_NEAR(engine::Math::Angle(door.rotation(), engine::Math::Identity()), 60.0f, 2.0f);
  // Angle() has no sign, so the direction is checked separately: a turn of +60 degrees about x
  // gives the door's y axis a z of sin 60 = 0.87.
  EXPECT_GT((door.rotation() * Vector3(0, 1, 0)).z, 0.5f);
  for (int i = 0; i < 240; ++i) {
    door.AddTorque({-3, 0, 0});
    Step();
  }
  EXPECT_NEAR(hinge.angle(), -10.0f, 2.0f);
  // The other axes stay locked and the anchor in place.
  EXPECT_NEAR(glm::length(door.position() - Vector3(0, 2, 0)), 0.0f, 1e-2f);
  EXPECT_NEAR((door.rotation() * Vector3(1, 0, 0)).x, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, HingeMotorTurnsAtItsTargetSpeed) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& door = Door(scene());
  auto& hinge = door.gameObject().AddComponent<HingeJoint>();
  hinge.useMotor = true;
  // The first value is the target speed in degrees per second, the unit that velocity() reports.
  hinge.motor = {90.0f, 50.0f, false};
  Step(120);
  EXPECT_NEAR(hinge.velocity(), 90.0f, 2.0f);
  // A reported speed alone could be wrong, so the door must also have turned.
  EXPECT_GT(hinge.angle(), 45.0f);
}

TEST_F(PhysicsTest, HingeSpringSettlesAtItsTarget) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& door = Door(scene());
  auto& hinge = door.gameObject().AddComponent<HingeJoint>();
  hinge.useSpring = true;
  // The last value is the target angle of 30 degrees. The middle one damps the swing so that it
  // dies out within the 600 steps.
  hinge.spring = {20.0f, 2.0f, 30.0f};
  Step(600);
  EXPECT_NEAR(hinge.angle(), 30.0f, 1.0f);
  EXPECT_NEAR(hinge.velocity(), 0.0f, 1.0f);
}

// Locks the three linear axes and leaves the turning to the caller. With a null connected body,
// the joint holds the body to a fixed point in the world.
ConfigurableJoint& BallJoint(Rigidbody& body, Rigidbody* connected) {
  auto& j = body.gameObject().AddComponent<ConfigurableJoint>();
  j.connectedBody = connected;
  j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
  return j;
}

// One direction of torque and the angle at which the joint must stop it.
struct LimitCase {
  const char* name;
  Vector3 torque;
  float expected;  // degrees between the arm and its rest direction at the limit
  float towardZ;   // sign of the arm's z after turning (0: not checked)
};

class ConeLimitTest : public PhysicsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ConeLimitTest, SwingAndTwistLimitsHold) {
  const LimitCase& c = GetParam();
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& arm = Box({0, 2, 0}, {0.2f, 1.0f, 0.2f}, "Arm");
  arm.angularDrag = 0.0f;
  auto& j = BallJoint(arm, nullptr);
  // Half the arm's length above its centre at y = 2, so the pivot is the world point (0, 2.5, 0)
  // that is checked at the end.
  j.anchor = {0, 0.5f, 0};  // the shoulder at the top
  j.angularXMotion = ConfigurableJointMotion::Limited;
  // The x range is lopsided, -20 to 40, so swapped signs would show up as the wrong stopping
  // angle. The y and z limits are single values that hold to both sides.
  j.lowAngularXLimit.limit = -20;
  j.highAngularXLimit.limit = 40;
  j.angularYMotion = ConfigurableJointMotion::Limited;
  j.angularYLimit.limit = 15;
  j.angularZMotion = ConfigurableJointMotion::Limited;
  j.angularZLimit.limit = 30;
  for (int i = 0; i < 240; ++i) {
    arm.AddTorque(c.torque);
    Step();
  }
  // The arm hangs along -y, so the angle between this direction and straight down is how far it
  // has turned, whichever of the tested axes it turned about.
  Vector3 dir = arm.rotation() * Vector3(0, -1, 0);
  EXPECT_NEAR(engine::Math::Angle(dir, Vector3(0, -1, 0)), c.expected, 3.0f);
  // The angle has no sign. For the x cases the lower end shows the direction: +40 degrees takes it
  // to z = -sin 40 = -0.64, and -20 degrees to z = +0.34.
  if (c.towardZ != 0) {
    EXPECT_GT(dir.z * c.towardZ, 0.0f);
  }
  Vector3 shoulder = arm.transform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(glm::length(shoulder - Vector3(0, 2.5f, 0)), 0.0f, 0.01f);
}

// A positive turn about x takes the hanging arm's lower end (-y) towards -z.
INSTANTIATE_TEST_SUITE_P(Axes, ConeLimitTest,
                         ::testing::Values(LimitCase{"SwingZPositive", {0, 0, 2}, 30.0f, 0},
                                           LimitCase{"SwingZNegative", {0, 0, -2}, 30.0f, 0},
                                           LimitCase{"TwistHigh", {2, 0, 0}, 40.0f, -1},
                                           LimitCase{"TwistLow", {-2, 0, 0}, 20.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SlerpDriveTurnsTheBodyToTheTargetRotationAtAnyStiffness) {
  Physics::SetGravity(Vector3(0.0f));
  // From soft to far stiffer than such a small body can follow in one step, where a plain explicit
  // spring force would overshoot and blow up.
  for (float spring : {5.0f, 1e3f, 1e7f}) {
    Rigidbody& hand = Box({0, 2, 0}, {0.1f, 0.1f, 0.1f}, "Hand");  // tiny inertia
    hand.mass = 0.2f;
    auto& j = BallJoint(hand, nullptr);
    j.angularXMotion = j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Free;
    j.rotationDriveMode = engine::RotationDriveMode::Slerp;
    j.slerpDrive.positionSpring = spring;
    // Damping grows with the spring, so the ratio of 0.05 s, and with it the pace of the approach,
    // stays the same at all three stiffnesses.
    j.slerpDrive.positionDamper = spring * 0.05f;
    Quaternion wanted = AngleAxis(60, glm::normalize(Vector3(1, 2, 0.5f)));
    // The second argument is the body's rotation when the joint is set up, here the identity
    // because the hand is created unturned.
    j.SetTargetRotationLocal(wanted, engine::Math::Identity());
    // Tracks the fastest turn of the whole run. Covering 60 degrees, 1.0472 rad, in one step of
    // 1/120 s means 125.7 rad/s, and the bound adds 5 percent.
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
      Step();
      worst = std::max(worst, glm::length(hand.angularVelocity()));
    }
    EXPECT_NEAR(engine::Math::Angle(hand.rotation(), wanted), 0.0f, 1.5f) << "spring " << spring;
    EXPECT_LT(glm::length(hand.angularVelocity()), 0.5f) << "spring " << spring;
    // However stiff, a step never turns it further than the whole error (60 degrees).
    EXPECT_LT(worst, 1.05f * 120.0f * 1.0472f) << "spring " << spring;
    scene().DestroyImmediate(hand.gameObject());
  }
}

TEST_F(PhysicsTest, DriveStrengthScalesTheHoldAgainstALoad) {
  // A muscle weight on the spring: a weak drive sags under gravity, a strong one holds.
  auto sag = [&](float spring) {
    Rigidbody& arm = Box({0, 2, 0}, {1.0f, 0.1f, 0.1f}, "Arm");
    auto& j = BallJoint(arm, nullptr);
    // Held at its left end, so gravity pulls at the centre with a lever of half the arm's length.
    j.anchor = {-0.5f, 0, 0};
    j.angularXMotion = j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Free;
    j.rotationDriveMode = engine::RotationDriveMode::Slerp;
    j.slerpDrive.positionSpring = spring;
    j.slerpDrive.positionDamper = 1.0f;
    Step(600);
    float angle = engine::Math::Angle(arm.rotation(), engine::Math::Identity());
    // Removed at once, because the next call puts another arm in the same place and the two would
    // collide.
    scene().DestroyImmediate(arm.gameObject());
    return angle;
  };
  // The lever shortens as the arm drops, so the weak drive balances at about 25 degrees. The
  // strong one gives way by 4.9 / 1000 rad, about 0.3 degrees.
  float weak = sag(10.0f), strong = sag(1000.0f);
  // Gravity's torque is m g l/2 = 4.9 N m: the weak drive sags by roughly 4.9/10 rad.
  EXPECT_GT(weak, 20.0f);
  EXPECT_LT(strong, 1.0f);
}

TEST_F(PhysicsTest, FixedJointHoldsTwoBodiesTogether) {
  Rigidbody& anchor = Box({0, 3, 0}, Vector3(0.5f), "Anchor");
  // A kinematic body does not fall, so the load stays 1 m beside it only if the joint carries its
  // weight and also stops it from turning.
  anchor.isKinematic = true;
  Rigidbody& load = Box({1, 3, 0}, Vector3(0.5f), "Load");
  auto& j = load.gameObject().AddComponent<engine::FixedJoint>();
  j.connectedBody = &anchor;
  Step(240);
  EXPECT_NEAR(glm::length(load.position() - Vector3(1, 3, 0)), 0.0f, 0.02f);
  EXPECT_NEAR(engine::Math::Angle(load.rotation(), engine::Math::Identity()), 0.0f, 1.5f);
  EXPECT_EQ(physics().constraintCount(), 1);
}

TEST_F(PhysicsTest, JointWaitsForItsConnectedBodyAndSurvivesItsDestruction) {
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& a = Box({0, 0, 0}, Vector3(0.5f), "A");
  Rigidbody& b = Box({1, 0, 0}, Vector3(0.5f), "B");
  auto& j = b.gameObject().AddComponent<engine::FixedJoint>();
  j.connectedBody = &a;
  Step();
  EXPECT_EQ(physics().constraintCount(), 1);
  a.gameObject().SetActive(false);
  // The constraint goes as soon as the connected body is switched off, while the joint component
  // stays and waits. Coming back takes a step before the constraint exists again.
  EXPECT_EQ(physics().constraintCount(), 0);
  Step(5);
  a.gameObject().SetActive(true);
  Step();
  EXPECT_EQ(physics().constraintCount(), 1);
  // Pulling one body shows that the rebuilt joint really works: the other must follow and keep its
  // distance of 1 m.
  a.SetVelocity({1, 0, 0});
  Step(60);
  EXPECT_NEAR(b.position().x - a.position().x, 1.0f, 0.01f);
  scene().DestroyImmediate(a.gameObject());
  Step(5);  // now held to the world where it is
  EXPECT_EQ(physics().constraintCount(), 1);
  // The reference is cleared but the constraint count stays at 1, since a joint without a
  // connected body attaches to the world.
  EXPECT_TRUE(j.connectedBody.IsNull());
}

// --- The ragdoll -------------------------------------------------------------

float WorstJointGap(const ragdoll::Ragdoll& r) {
  // Turns each joint's anchor into world space from both of its bodies. In a joint that holds
  // perfectly the two points coincide, so their distance is the error. Every joint in the doll
  // must have a connected body, because it is used without a check. A doll without joints gives 0.
  float worst = 0;
  for (auto& ref : r.joints) {
    engine::Joint& j = *ref;
    Vector3 own = j.transform().TransformPoint(j.anchor);
    Vector3 other = j.connectedBody->transform().TransformPoint(j.connectedAnchor);
    worst = std::max(worst, glm::length(own - other));
  }
  return worst;
}

void PushUpperBody(const ragdoll::Ragdoll& r, int step, const Vector3& toward) {
  // Bursts as the game's farts: 0.3 s of pushing, 0.5 s of rest.
  if (step % 96 >= 36) return;
  for (auto& b : r.upper) {
    // The direction is normalized, so the push is 1000 N however near or far the target is.
    Vector3 d = engine::Math::Normalized(toward - b->position());
    b->AddForce(d * 1000.0f);
  }
}

TEST_F(PhysicsTest, DroppedRagdollComesToRestInOnePiece) {
  Ground();
  ragdoll::Ragdoll r = ragdoll::BuildRagdoll(scene(), {0, 1.5f, 0}, ragdoll::Options::Full());
  ASSERT_EQ(r.bodies.size(), 16u);
  // Constraints are created during a step, so they can be counted only after one. 16 bodies need
  // 15 joints to hang together without a loop.
  Step();
  EXPECT_EQ(physics().constraintCount(), 15);
  // Kept over the whole fall, whereas the second, tighter bound looks at the final state alone: a
  // short stretch on landing is accepted, a lasting one is not.
  float worstGap = 0;
  for (int i = 0; i < 120 * 6; ++i) {
    Step();
    worstGap = std::max(worstGap, WorstJointGap(r));
  }
  // The light feet stretch their ankles for a few steps when 20 kg land on them.
  EXPECT_LT(worstGap, 0.08f);
  EXPECT_LT(WorstJointGap(r), 0.02f);
  for (auto& b : r.bodies) {
    Vector3 p = b->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_GT(p.y, -0.05f) << b->gameObject().name();
    EXPECT_LT(p.y, 0.6f) << b->gameObject().name();  // lying on the ground
    EXPECT_LT(glm::length(b->velocity()), 0.05f) << b->gameObject().name();
    EXPECT_LT(glm::length(p - r.bodies[0]->position()), 1.2f) << b->gameObject().name();
  }
}

TEST_F(PhysicsTest, PushedRagdollHoldsTogether) {
  Ground();
  // Both rounds use z = 0, so walls stand at z = -3 and z = 3. Each is 20 long, centred at x = 5
  // and x = -5, and together they span -15 to 15.
  for (auto [x, z] : {std::pair{5.0f, 0.0f}, std::pair{-5.0f, 0.0f}}) {
    for (float wall : {z - 3.0f, z + 3.0f}) {
      auto& w = scene().CreateGameObject("Wall");
      w.transform().SetPosition({x, 2, wall});
      w.AddComponent<engine::BoxCollider>().size = {20, 4, 0.5f};
    }
  }
  auto& roof = scene().CreateGameObject("Roof");
  roof.transform().SetPosition({0, 6.5f, 0});
  roof.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
  ragdoll::Ragdoll r = ragdoll::BuildRagdoll(scene(), {0, 0.05f, 0}, ragdoll::Options::Full());
  float worstGap = 0;
  double sumGap = 0;
  Vector3 target(3, 4, 0);
  const int pushSteps = 120 * 8;
  for (int i = 0; i < pushSteps; ++i) {
    // This already flips at step 0, so the doll is first pulled towards x = -3 and then changes
    // sides every 240 steps.
    if (i % 240 == 0) target = Vector3(-target.x, target.y, 0);
    PushUpperBody(r, i, target);  // 1000 N on each of three upper bodies: 15 g on 20 kg
    Step();
    float gap = WorstJointGap(r);
    worstGap = std::max(worstGap, gap);
    // The average tells brief stretches on impact from joints that stay pulled apart, which the
    // worst value cannot do.
    sumGap += gap;
  }
  // Stretches while flung into walls at tens of metres per second, and only then.
  EXPECT_LT(worstGap, 0.25f);
  EXPECT_LT(sumGap / pushSteps, 0.03f);
  // With the pushing over, the joints must close again. A doll that was torn or tangled for good
  // would fail here.
  Step(240);
  EXPECT_LT(WorstJointGap(r), 0.02f);
  for (auto& b : r.bodies) {
    EXPECT_TRUE(std::isfinite(b->position().y));
    EXPECT_LT(glm::length(b->position() - r.bodies[0]->position()), 1.2f) << b->gameObject().name();
  }
}

// Folds position, rotation and velocity of the bodies, in their stored order, into one number.
// Swapping two bodies changes the result as well.
std::uint64_t HashPoses(const ragdoll::Ragdoll& r) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    std::uint32_t bits;
    // Takes the bits of the float rather than its value, so a difference in the last digit counts,
    // and even 0 and -0 are told apart.
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  for (auto& b : r.bodies) {
    Vector3 p = b->position();
    Quaternion q = b->rotation();
    Vector3 v = b->velocity();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) mix(f);
  }
  return h;
}

TEST_F(PhysicsTest, SameSceneAndInputsGiveBitIdenticalPoses) {
  auto run = [this] {
    Ground();
    std::vector<ragdoll::Ragdoll> dolls;
    for (int i = 0; i < 3; ++i) {
      dolls.push_back(ragdoll::BuildRagdoll(scene(), {1.2f * static_cast<float>(i), 0.5f, 0}));
    }
    auto& zone = scene().CreateGameObject("Zone");
    zone.AddComponent<engine::SphereCollider>().isTrigger = true;
    for (int i = 0; i < 600; ++i) {
      for (auto& d : dolls) PushUpperBody(d, i, {0, 3, 0});
      Step();
    }
    std::uint64_t h = 0;
    // Multiplying before adding makes the order of the dolls matter, so two dolls with exchanged
    // poses would give another hash.
    for (auto& d : dolls) h = h * 31 + HashPoses(d);
    return h;
  };
  std::uint64_t first = run();
  // A fresh engine and world, as a second run of the program would have.
  TearDown();
  // run captured the fixture and asks for scene() anew, so its second call builds everything in
  // the new engine.
  SetUp();
  // Unrelated objects made and destroyed first move every id and pointer.
  for (int i = 0; i < 7; ++i) scene().DestroyImmediate(scene().CreateGameObject("Noise"));
  // Kept alive during the second run, so that objects made there are likely to land at other
  // addresses. A result that depends on pointer order would then differ.
  std::vector<std::unique_ptr<int>> heapNoise;
  for (int i = 0; i < 100; ++i) heapNoise.push_back(std::make_unique<int>(i));
  std::uint64_t second = run();
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace physics_test
