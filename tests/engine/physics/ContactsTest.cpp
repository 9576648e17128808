/*
 * Checks which contact and trigger messages the physics sends, to whom, how often and in what
 * order, and how ignored pairs, layers and materials change a contact. Tests build a small scene
 * with the fixture's Ball, Box and Ground, attach a Recorder to the objects of interest, advance
 * with Step and then read the recorder's counters. Several tests change something in the middle of
 * a contact, because a contact that already exists has to notice the change. Gravity, ignored
 * layers and similar settings are set through static Physics calls.
 */
#include "PhysicsFixture.h"

#include "engine/core/Json.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::Physics;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

TEST_F(PhysicsTest, AnIgnoredPairOverlapsInPeaceAndCollidesAgainOnceReleased) {
  // Without gravity, the push that separates overlapping balls is the only thing that moves them.
  Physics::SetGravity(Vector3(0.0f));
  Rigidbody& a = Ball({0, 0, 0}, 0.5f, "A");
  Rigidbody& b = Ball({0.3f, 0, 0}, 0.5f, "B");
  // C is 0.55 from A, less than their radii of 0.5 + 0.3, but 0.85 from B, so it touches A alone
  // and serves as the control pair.
  Rigidbody& c = Ball({-0.55f, 0, 0}, 0.3f, "C");  // overlaps A only
  Physics::IgnoreCollision(a, b);
  // Set as (a, b) and asked as (b, a): the order of the pair must not matter.
  EXPECT_TRUE(Physics::GetIgnoreCollision(b, a));
  Step(10);
  EXPECT_NEAR(b.position().x, 0.3f, 1e-3f) << "not pushed out of the ball it ignores";
  EXPECT_LT(c.position().x, -0.6f) << "the pair that was not set apart still separates";

  Physics::IgnoreCollision(a, b, false);
  Step(10);
  // The balls still overlap when the pair is released, so the separation that was held back sets
  // in and drives them apart from about 0.3.
  EXPECT_GT(b.position().x - a.position().x, 0.5f);
  Physics::ResetSettings();
}

TEST_F(PhysicsTest, LandingBodyGetsOneCollisionEnterWithContactData) {
  auto& ground = Ground();
  auto& groundLog = ground.AddComponent<Recorder>();
  Rigidbody& ball = Ball({0, 2, 0});
  ball.mass = 2.0f;
  auto& ballLog = ball.gameObject().AddComponent<Recorder>();
  // The ball falls 1.5 m before it touches and arrives at about 5.4 m/s, just above the bound of 5
  // used for the relative velocity.
  Step(240);
  EXPECT_EQ(ballLog.collisionEnter, 1);
  EXPECT_EQ(groundLog.collisionEnter, 1);
  EXPECT_EQ(ballLog.collisionExit, 0);
  EXPECT_GT(ballLog.collisionStay, 100);
  // A collision describes the other side: the ball's record names the ground, whose rigidbody is
  // null because it has a collider but no body.
  const engine::Collision& c = ballLog.lastEnter;
  EXPECT_EQ(c.gameObject.Get(), &ground);
  EXPECT_TRUE(c.rigidbody.IsNull());
  EXPECT_EQ(c.collider.Get(), ground.GetComponent<BoxCollider>());
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
  EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.02f);
  EXPECT_GT(c.relativeVelocity.y, 5.0f);                // the ground comes up at the falling ball
  EXPECT_GT(c.impulse.y, 5.0f);                         // stopping 2 kg from about 6 m/s
  // The ground's view is the mirror image.
  const engine::Collision& g = groundLog.lastEnter;
  EXPECT_EQ(g.rigidbody.Get(), &ball);
  EXPECT_EQ(g.gameObject.Get(), &ball.gameObject());
  ASSERT_GT(g.contactCount(), 0);
  EXPECT_NEAR(g.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_LT(g.relativeVelocity.y, -5.0f);
}

TEST_F(PhysicsTest, ObjectPassingThroughTriggerGetsOneEnterAndOneExit) {
  Physics::SetGravity(Vector3(0.0f));
  auto& zone = scene().CreateGameObject("Zone");
  auto& box = zone.AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {1, 1, 1};
  auto& zoneLog = zone.AddComponent<Recorder>();
  // With a radius of 0.25 against a half width of 0.5, the overlap lasts from x = -0.75 to 0.75.
  // That is half a second at 3 m/s, long enough for the stay messages counted below.
  Rigidbody& ball = Ball({-3, 0, 0}, 0.25f);
  auto& ballLog = ball.gameObject().AddComponent<Recorder>();
  ball.SetVelocity({3, 0, 0});
  Step(240);
  EXPECT_GT(ball.position().x, 3.0f);  // passed through, no response
  EXPECT_EQ(zoneLog.triggerEnter, 1);
  EXPECT_EQ(zoneLog.triggerExit, 1);
  EXPECT_EQ(ballLog.triggerEnter, 1);
  EXPECT_EQ(ballLog.triggerExit, 1);
  EXPECT_GT(zoneLog.triggerStay, 10);
  EXPECT_EQ(zoneLog.collisionEnter, 0);
  ASSERT_EQ(zoneLog.triggerOthers.size(), 1u);
  EXPECT_EQ(zoneLog.triggerOthers[0], "Ball");
  EXPECT_EQ(ballLog.triggerOthers[0], "Zone");
}

TEST_F(PhysicsTest, StaticTriggerIgnoresStaticColliders) {
  auto& zone = scene().CreateGameObject("Zone");
  zone.AddComponent<BoxCollider>().isTrigger = true;
  auto& zoneLog = zone.AddComponent<Recorder>();
  auto& wall = scene().CreateGameObject("Wall");
  // Both objects sit at the origin and overlap fully. Neither has a Rigidbody, and such a pair
  // gives no trigger message.
  wall.AddComponent<BoxCollider>();
  Step(10);
  EXPECT_EQ(zoneLog.triggerEnter, 0);
}

TEST_F(PhysicsTest, DisablingAColliderMidContactGivesTheExit) {
  auto& ground = Ground();
  auto& groundLog = ground.AddComponent<Recorder>();
  Rigidbody& box = Box({0, 0.5f, 0});
  auto& boxLog = box.gameObject().AddComponent<Recorder>();
  Step(400);
  ASSERT_EQ(boxLog.collisionEnter, 1);
  // A sleeping body is the hard case: no step is working on its contact any more, so disabling the
  // ground has to end the contact and wake the box.
  ASSERT_TRUE(box.IsSleeping());
  ground.GetComponent<BoxCollider>()->SetEnabled(false);
  // The exit arrives during SetEnabled, before another step runs. It carries no contact points,
  // since the colliders no longer touch.
  EXPECT_EQ(boxLog.collisionExit, 1);
  EXPECT_EQ(groundLog.collisionExit, 1);
  EXPECT_EQ(boxLog.lastExit.gameObject.Get(), &ground);
  EXPECT_EQ(boxLog.lastExit.contactCount(), 0);
  Step(60);
  EXPECT_EQ(boxLog.collisionExit, 1);
  EXPECT_LT(box.position().y, -0.5f);  // woken, falls through where the ground was
  // Enabled again (the box is below now): no phantom messages.
  ground.GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(boxLog.collisionEnter, 1);
}

TEST_F(PhysicsTest, DestroyingAnObjectGivesTheSurvivorTheExit) {
  Physics::SetGravity(Vector3(0.0f));
  auto& zone = scene().CreateGameObject("Zone");
  auto& trigger = zone.AddComponent<BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = {2, 2, 2};
  auto& zoneLog = zone.AddComponent<Recorder>();
  Rigidbody& ball = Ball({0, 0, 0}, 0.25f);
  Step(3);
  ASSERT_EQ(zoneLog.triggerEnter, 1);
  scene().Destroy(ball.gameObject());
  Step();  // destroyed at the end of that frame
  EXPECT_EQ(zoneLog.triggerExit, 1);
  Step(3);
  // The later steps must not report the same exit again.
  EXPECT_EQ(zoneLog.triggerExit, 1);
  EXPECT_EQ(zoneLog.triggerEnter, 1);
}

TEST_F(PhysicsTest, DeactivatingAnObjectInContactGivesTheExit) {
  Ground();
  Rigidbody& box = Box({0, 0.5f, 0});
  // Ground() was called without keeping its result, so the object is looked up by name.
  auto& ground = *scene().Find("Ground");
  auto& groundLog = ground.AddComponent<Recorder>();
  Step(30);
  ASSERT_EQ(groundLog.collisionEnter, 1);
  box.gameObject().SetActive(false);
  EXPECT_EQ(groundLog.collisionExit, 1);
  box.gameObject().SetActive(true);
  Step(5);
  // Coming back counts as a new contact, so the second enter is expected here and is not a
  // duplicate.
  EXPECT_EQ(groundLog.collisionEnter, 2);
}

// A contact on a child's collider is reported to the child and also to the object that carries the
// Rigidbody. The foot hangs 0.5 below the body and has a radius of 0.25, so the body comes to rest
// at y = 0.75.
TEST_F(PhysicsTest, ColliderOnAChildReportsToTheChildAndTheBodysObject) {
  Ground();
  auto& body = scene().CreateGameObject("Body");
  body.transform().SetPosition({0, 1.5f, 0});
  Rigidbody& rb = body.AddComponent<Rigidbody>();
  auto& bodyLog = body.AddComponent<Recorder>();
  auto& foot = scene().CreateGameObject("Foot", &body);
  foot.transform().SetLocalPosition({0, -0.5f, 0});
  foot.AddComponent<SphereCollider>().radius = 0.25f;
  auto& footLog = foot.AddComponent<Recorder>();
  auto& head = scene().CreateGameObject("Head", &body);
  head.transform().SetLocalPosition({0, 0.5f, 0});
  head.AddComponent<SphereCollider>().radius = 0.25f;
  Step(240);
  EXPECT_EQ(footLog.collisionEnter, 1);
  EXPECT_EQ(bodyLog.collisionEnter, 1);
  // One compound body: the foot rests on the ground and holds the head up.
  EXPECT_NEAR(rb.position().y, 0.75f, 0.03f);
  EXPECT_EQ(foot.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
  // Two child colliders share one body, and the ground without a Rigidbody adds none to the count.
  EXPECT_EQ(physics().bodyCount(), 1);
}

TEST_F(PhysicsTest, MessagesArriveInTheSameOrderEveryRun) {
  auto run = [this] {
    Physics::SetGravity(Vector3(0.0f));
    auto& zone = scene().CreateGameObject("Zone");
    auto& trigger = zone.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {10, 1, 1};
    auto& log = zone.AddComponent<Recorder>();
    for (int i = 0; i < 6; ++i) {
      // The balls stand at x = -4 to 3.5, inside the zone's reach of 5 to either side, and fall
      // side by side from the same height. They therefore enter together, and the order within a
      // step is up to the engine.
      Rigidbody& b = Ball({-4.0f + 1.5f * i, 2, 0}, 0.25f, ("Ball" + std::to_string(i)).c_str());
      b.SetVelocity({0, -4, 0});
    }
    Step(120);
    // Copied before Clear, which destroys the zone together with its Recorder.
    std::vector<std::string> result = log.log;
    scene().Clear();
    return result;
  };
  auto first = run();
  auto second = run();
  // Six balls with one enter and one exit each. Stay messages are not part of this log.
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(first, second);
}

TEST_F(PhysicsTest, IgnoredLayersDoNotCollide) {
  Ground();
  Rigidbody& a = Ball({0, 2, 0}, 0.5f, "A");
  a.gameObject().SetLayer(8);
  // The ground is on layer 0 and the ball on 8. The rule works in both directions, as the swapped
  // query below shows.
  Physics::IgnoreLayerCollision(0, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 0));
  Step(120);
  EXPECT_LT(a.position().y, -1.0f);  // fell through the ground
  Physics::IgnoreLayerCollision(0, 8, false);
  Rigidbody& b = Ball({3, 2, 0}, 0.5f, "B");
  b.gameObject().SetLayer(8);
  Step(240);
  EXPECT_NEAR(b.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, ChangingAnObjectsLayerAtRunTimeTakesEffect) {
  Ground();
  Physics::IgnoreLayerCollision(0, 9);
  Rigidbody& a = Ball({0, 1, 0});
  Step(60);
  EXPECT_NEAR(a.position().y, 0.5f, 0.02f);
  // The rule for layers 0 and 9 was there from the start, but the ball rested on the ground as
  // long as it was on layer 0. Moving it to layer 9 has to undo a contact that already exists.
  a.gameObject().SetLayer(9);
  Step(60);
  EXPECT_LT(a.position().y, 0.0f);
}

TEST_F(PhysicsTest, BouncinessAndFrictionCombine) {
  // When the two materials ask for different modes, one of them wins: Maximum beats Average,
  // giving 0.6, and Multiply beats Minimum, giving 0.2 * 0.6 = 0.12.
  EXPECT_FLOAT_EQ(engine::PhysicMaterial::Combine(0.2f, engine::PhysicMaterialCombine::Average, 0.6f,
                                                   engine::PhysicMaterialCombine::Average), 0.4f);
  EXPECT_FLOAT_EQ(engine::PhysicMaterial::Combine(0.2f, engine::PhysicMaterialCombine::Average, 0.6f,
                                                   engine::PhysicMaterialCombine::Maximum), 0.6f);
  EXPECT_FLOAT_EQ(engine::PhysicMaterial::Combine(0.2f, engine::PhysicMaterialCombine::Minimum, 0.6f,
                                                   engine::PhysicMaterialCombine::Multiply), 0.12f);
  // A bouncy ball on a bouncy floor comes back up; a dull one does not.
  auto& ground = Ground();
  ground.GetComponent<BoxCollider>()->material.bounciness = 1.0f;
  Rigidbody& bouncy = Ball({0, 3, 0}, 0.5f, "Bouncy");
  bouncy.gameObject().GetComponent<SphereCollider>()->material.bounciness = 0.9f;
  // Maximum uses the larger of 0.9 and the floor's 1.0, while Minimum gives the dull ball the
  // smaller value, 0.
  bouncy.gameObject().GetComponent<SphereCollider>()->material.bounceCombine = engine::PhysicMaterialCombine::Maximum;
  Rigidbody& dull = Ball({5, 3, 0}, 0.5f, "Dull");
  dull.gameObject().GetComponent<SphereCollider>()->material.bounciness = 0.0f;
  dull.gameObject().GetComponent<SphereCollider>()->material.bounceCombine = engine::PhysicMaterialCombine::Minimum;
  // Heights are recorded only after the first landing. Otherwise the starting height of 3 would be
  // the best for both balls and the comparison would say nothing.
  float bestBouncy = 0, bestDull = 0;
  Step(120);  // both have landed once
  for (int i = 0; i < 120; ++i) {
    Step();
    bestBouncy = std::max(bestBouncy, bouncy.position().y);
    bestDull = std::max(bestDull, dull.position().y);
  }
  EXPECT_GT(bestBouncy, 1.5f);
  EXPECT_LT(bestDull, 0.6f);
  // Friction: a box sliding on ice keeps going, on rubber it stops.
  auto slide = [&](float friction, const char* name, float z) {
    Rigidbody& b = Box({0, 0.5f, z}, Vector3(1.0f), name);
    auto* c = b.gameObject().GetComponent<BoxCollider>();
    c->material.dynamicFriction = friction;
    // Minimum lets the box's own 0 win over whatever friction the ground has, so the ice box
    // really slides without friction.
    c->material.frictionCombine = engine::PhysicMaterialCombine::Minimum;
    return &b;
  };
  Rigidbody* ice = slide(0.0f, "Ice", 10);
  Rigidbody* rubber = slide(1.0f, "Rubber", 20);
  // Lets the boxes settle on the ground before they are pushed.
  Step(10);
  ice->SetVelocity({4, 0, 0});
  rubber->SetVelocity({4, 0, 0});
  Step(120);
  EXPECT_GT(ice->velocity().x, 3.5f);
  EXPECT_LT(std::fabs(rubber->velocity().x), 0.05f);
}

TEST_F(PhysicsTest, ExceptionInAMessageIsLoggedAndTheStepGoesOn) {
  struct Thrower final : engine::Behaviour {
    int calls = 0;
    void OnCollisionEnter(const engine::Collision&) override {
      ++calls;
      throw std::runtime_error("boom");
    }
  };
  Ground();
  Rigidbody& ball = Ball({0, 1, 0});
  auto& thrower = ball.gameObject().AddComponent<Thrower>();
  // Sits on the same object as the thrower, so its count shows that the exception does not keep
  // the message from the object's other components.
  auto& log = ball.gameObject().AddComponent<Recorder>();
  Step(120);
  EXPECT_EQ(thrower.calls, 1);
  EXPECT_EQ(log.collisionEnter, 1);
  EXPECT_EQ(engine_->report()["exceptions"].get<int>(), 1);
  EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, DisablingAColliderFromItsOwnMessageIsSafe) {
  // A pick-up that switches its trigger off when touched, while other pairs of
  // the same step still wait for delivery.
  struct PickUp final : engine::Behaviour {
    int enters = 0;
    void OnTriggerEnter(engine::Collider&) override {
      ++enters;
      // Runs while messages are being delivered. The second ball overlaps the trigger as well, and
      // its enter must be dropped once the collider is off, which is why one enter is expected for
      // two balls.
      GetComponent<BoxCollider>()->SetEnabled(false);
    }
  };
  Physics::SetGravity(Vector3(0.0f));
  auto& item = scene().CreateGameObject("Item");
  auto& trigger = item.AddComponent<BoxCollider>();
  trigger.isTrigger = true;
  auto& pick = item.AddComponent<PickUp>();
  Ball({0, 0, 0}, 0.2f, "Hand");
  Ball({0.1f, 0, 0}, 0.2f, "Foot");
  Step(3);
  EXPECT_EQ(pick.enters, 1);
  EXPECT_FALSE(trigger.enabled());
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

/// A material changed while two colliders touch applies to that contact at
/// once, also when the body has fallen asleep resting on it.
TEST_F(PhysicsTest, AChangedFrictionReachesAContactThatAlreadyTouches) {
  auto& ramp = scene().CreateGameObject("Ramp");
  ramp.transform().SetRotation(engine::Math::Euler(0, 0, 20));
  auto& slope = ramp.AddComponent<BoxCollider>();
  slope.size = {20, 1, 4};
  slope.material.dynamicFriction = 1.0f;
  // Half the ramp's thickness plus half the box, 0.5 + 0.5, places the box right on the surface.
  // With friction 1 it holds, because a slope of 20 degrees needs only tan 20 = 0.36.
  Rigidbody& box = Box(ramp.transform().TransformPoint({0, 1.0f, 0}));
  box.transform().SetRotation(ramp.transform().rotation());
  auto& sole = *box.gameObject().GetComponent<BoxCollider>();
  sole.material.dynamicFriction = 1.0f;
  Step(240);
  Vector3 rested = box.position();
  // Proves that the box is at rest before the friction changes. Otherwise a box that was creeping
  // anyway would pass the last check.
  Step(60);
  ASSERT_LT(glm::distance(box.position(), rested), 0.01f) << "the fixture needs a box that rests on the ramp";
  sole.material.dynamicFriction = 0.0f;
  // With Minimum, the box's 0 counts despite the ramp's 1.0. Nothing then opposes the slope's pull
  // of about 3.4 m/s².
  sole.material.frictionCombine = engine::PhysicMaterialCombine::Minimum;
  Step(60);
  EXPECT_GT(glm::distance(box.position(), rested), 0.3f) << "the box still holds on with its old friction";
}

}  // namespace
}  // namespace physics_test
