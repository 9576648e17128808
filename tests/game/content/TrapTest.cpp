/*
 * Runs level traps against the clock and the rubber cup against hand-made contacts. The glove box
 * and the particle nozzle are started and updated by hand through the driver, whereas the cannon
 * runs by itself as frames pass; their tests wait chosen spans and look at the phase that should
 * then be running. The cup tests hand it collisions directly, with the finger set through the
 * fixture's input, then see whether it holds or lets go.
 */
#include <algorithm>

#include "game/content/Cannon.h"
#include "game/content/GlobeBox.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/RubberCup.h"
#include "game/content/ShootParticleWithInterval.h"
#include "support/Clock.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class GlobeBoxTest : public LevelObjectTest {
 protected:
  GlobeBox& MakeBox(bool lids) {
    auto& root = Object("GloveBox");
    auto& box = root.AddComponent<GlobeBox>();
    auto& glove = Object("Glove", {0, 0, 0}, &root).AddComponent<engine::SphereCollider>();
    box.globeCollider = &glove;
    // The glove travels along x: from 0 back to -0.3, then out to 2, and home again.
    box.backPoint = &Object("Back", {0, 0, 0}, &root).transform();
    box.waitPoint = &Object("Wait", {-0.3f, 0, 0}, &root).transform();
    box.shootPoint = &Object("Shoot", {2, 0, 0}, &root).transform();
    box.shootDuration = 0.2f;
    box.beforeShootWaitDuration = 0.2f;
    box.punchInterval = 1.0f;
    box.startDelayDuration = 0.5f;
    if (lids) {
      box.leftLidTransform = &Object("LeftLid", {0, 0.5f, 0}, &root).transform();
      box.rightLidTransform = &Object("RightLid", {0, -0.5f, 0}, &root).transform();
    }
    box.ManualStart();
    driver->onUpdate = [&box, this] {
      box.ManualUpdate();
      // Read after the box's own update, so a change is stamped in the frame it happens. The three
      // checks latch in turn: first start, its end, then the next start, and the later ones need
      // the one before.
      if (box.isPunching && punchStarted < 0) punchStarted = testsupport::Clock::time();
      if (!box.isPunching && punchStarted >= 0 && punchEnded < 0) punchEnded = testsupport::Clock::time();
      if (box.isPunching && punchEnded >= 0 && secondPunch < 0) secondPunch = testsupport::Clock::time();
      gloveLive = gloveLive || box.globeCollider->enabled();
    };
    return box;
  }
  // A negative value means not seen yet, which the ASSERT_GE checks turn into a failure.
  double punchStarted = -1, punchEnded = -1, secondPunch = -1;
  bool gloveLive = false;
};

TEST_F(GlobeBoxTest, FirstPunchAfterTheDelayNextOneAnIntervalAfterTheReturn) {
  GlobeBox& box = MakeBox(true);
  EXPECT_FALSE(box.globeCollider->enabled());
  // Covers two starts: the first punch runs from 0.5 to about 1.9 s, and the next begins an
  // interval later at about 2.9 s.
  Seconds(4.0f);
  ASSERT_GE(punchStarted, 0);
  EXPECT_NEAR(punchStarted, 0.5, 0.05);
  ASSERT_GE(punchEnded, 0);
  // Out-back to the wind-up, the pause, the punch and the way back.
  EXPECT_NEAR(punchEnded - punchStarted, 0.5 + 0.2 + 0.2 + 0.5, 0.05);
  ASSERT_GE(secondPunch, 0);
  EXPECT_NEAR(secondPunch - punchEnded, 1.0, 0.05);
  EXPECT_TRUE(gloveLive);
}

TEST_F(GlobeBoxTest, GloveIsLiveOnlyDuringThePunch) {
  GlobeBox& box = MakeBox(false);
  // The pause runs from 1.0 to 1.2 s, the shot to 1.4 and the return to 1.9. The waits land at
  // 1.1, 1.3 and 1.55 s, one in each phase.
  Seconds(0.5f + 0.5f + 0.1f);  // delay, wind-up, part of the pause
  EXPECT_TRUE(box.isPunching);
  EXPECT_FALSE(box.globeCollider->enabled());
  Seconds(0.2f);
  EXPECT_TRUE(box.globeCollider->enabled());
  EXPECT_GT(box.globeCollider->transform().position().x, 0.0f);
  Seconds(0.25f);
  EXPECT_FALSE(box.globeCollider->enabled());
}

TEST_F(GlobeBoxTest, BoxWithOneLidNeverTurnsIt) {
  GlobeBox& box = MakeBox(false);
  box.leftLidTransform = &Object("LeftLid").transform();
  Seconds(2.0f);
  EXPECT_NEAR(engine::Math::Angle(box.leftLidTransform->localRotation(), engine::Math::Identity()), 0.0f, 1e-3f);
  // Shows that a punch did run, so the still lid is not due to an idle box.
  EXPECT_GE(punchStarted, 0);
}

TEST_F(LevelObjectTest, CannonFiresAtStartAndOncePerSecond) {
  auto& ball = Object("Ball", {0, 0, 0});
  Body(ball);
  auto& mover = ball.AddComponent<SimpleMoveRigidObject>();
  mover.moveDirection = {1, 0, 0};
  mover.moveSpeed = 3;
  ball.SetActive(false);
  auto& cannon = Object("Cannon").AddComponent<Cannon>();
  cannon.cannonBall = ball.GetComponent<engine::Rigidbody>();
  cannon.firePoint = &Object("Muzzle", {0, 5, 0}).transform();
  Frames(1);
  EXPECT_EQ(cannon.firedCount(), 1);
  // With the first frame this comes to just under 3 s: shots at about 0, 1 and 2 s make three, and
  // the next 0.1 s brings the fourth.
  Seconds(2.95f);
  EXPECT_EQ(cannon.firedCount(), 3);
  Seconds(0.1f);
  EXPECT_EQ(cannon.firedCount(), 4);
  // The copies fly by their own components; the template stays put and hidden.
  int moving = 0;
  for (auto* body : scene().FindObjectsOfType<engine::Rigidbody>()) {
    if (body->gameObject().name() == "Ball" && body->gameObject().activeInHierarchy() && body->velocity().x > 2.9f) ++moving;
  }
  EXPECT_EQ(moving, 4);
  EXPECT_FALSE(ball.activeSelf());
}

/// The cannon fires without end: a ball held up by a pillar goes soon, a
/// free one after its lifetime, so the level never fills with balls.
TEST_F(LevelObjectTest, CannonBallsDoNotPileUpAgainstAPillar) {
  auto& ball = Object("Ball", {0, 0, 0});
  Body(ball, 3, 0.3f).useGravity = false;
  auto& mover = ball.AddComponent<SimpleMoveRigidObject>();
  mover.moveDirection = {1, 0, 0};
  mover.moveSpeed = 3;
  ball.SetActive(false);
  auto& pillar = Object("Pillar", {2, 5, 0});
  // The near face is at x = 1.75, so a ball at 3 units a second is stopped within 0.6 s. After 0.5
  // s blocked it goes, about 1.1 s after firing, when a second ball is out but not yet a third.
  pillar.AddComponent<engine::BoxCollider>().size = {0.5f, 3, 3};
  auto& cannon = Object("Cannon").AddComponent<Cannon>();
  cannon.cannonBall = ball.GetComponent<engine::Rigidbody>();
  cannon.firePoint = &Object("Muzzle", {0, 5, 0}).transform();
  cannon.ballLifetime = 3;
  cannon.blockedLifetime = 0.5f;
  int most = 0;
  for (int i = 0; i < 360; ++i) {
    Frames(1);
    most = std::max(most, cannon.liveBallCount());
  }
  EXPECT_GE(cannon.firedCount(), 6);
  EXPECT_LE(most, 2) << "balls pile up against the pillar";

  // Without the pillar a ball flies on and goes after its lifetime.
  pillar.SetActive(false);
  // One shot a second with a 3 s life leaves about three in the air, and the wait outlasts balls
  // fired earlier.
  Seconds(6.0f);
  EXPECT_LE(cannon.liveBallCount(), 3) << "balls outlive their lifetime";
}

TEST_F(LevelObjectTest, ShooterFiresAfterItsSilentAndWarningTimes) {
  auto& root = Object("Nozzle");
  auto& shooter = root.AddComponent<ShootParticleWithInterval>();
  auto& jet = Object("Jet", {}, &root).AddComponent<engine::ParticleSystem>();
  jet.main.maxParticles = 40;
  auto& warning = Object("Warning", {}, &root).AddComponent<engine::ParticleSystem>();
  warning.gameObject().SetActive(false);
  shooter.preShootParticle = &warning;
  shooter.startDelay = 0;
  shooter.waitingShootDuration = 1;
  shooter.preShootDuration = 0.5f;
  shooter.shootDuration = 2;
  shooter.ManualStart();
  // ManualStart silences the jet by setting its particle limit to 0; the 40 set above must come
  // back when it shoots.
  EXPECT_EQ(jet.main.maxParticles, 0);
  driver->onUpdate = [&shooter] { shooter.ManualUpdate(); };
  Frames(1);
  EXPECT_TRUE(shooter.isStart) << "with no delay the first cycle starts on the first frame";
  // One cycle is 1 s silent, 0.5 s warning and 2 s shooting. The waits land at about 1.2 s in the
  // warning, 1.7 s in the shot and 3.7 s in the next silent part.
  Seconds(1.2f);
  EXPECT_TRUE(warning.gameObject().activeSelf());
  EXPECT_EQ(jet.main.maxParticles, 0);
  Seconds(0.5f);
  EXPECT_EQ(jet.main.maxParticles, 40);
  Seconds(2.0f);
  EXPECT_EQ(jet.main.maxParticles, 0);
  EXPECT_FALSE(warning.gameObject().activeSelf());
}

class RubberCupTest : public LevelObjectTest {
 protected:
  void SetUp() override {
    LevelObjectTest::SetUp();
    MakePlayer({0, 0, 0});
    auto& c = Object("Cup", player->UpperRigidbodies()[2]->position() + engine::Vector3(0, 0.3f, 0));
    cup = &c.AddComponent<RubberCup>();
    Frames(1);  // measures the cup-to-head distance
    // Centred at x = 3 and one unit wide, so its near face is at x = 2.5, where the tests put
    // their wall contacts.
    wall = &Object("Wall", {3, 1.6f, 0}).AddComponent<engine::BoxCollider>();
    wall->size = {1, 4, 1};
    Frames(1);
  }
  engine::Collision Touch(engine::GameObject& other, engine::Collider* collider, engine::Vector3 at) {
    engine::Collision c;
    c.gameObject = &other;
    c.collider = collider;
    engine::ContactPoint p;
    p.point = at;
    p.normal = {-1, 0, 0};
    c.contacts.push_back(p);
    return c;
  }
  RubberCup* cup = nullptr;
  engine::BoxCollider* wall = nullptr;
};

TEST_F(RubberCupTest, NeverSticksToThePlayersOwnBodyNorWithTheFingerUp) {
  EXPECT_GT(cup->cupToHeadDistance, 0.0f);
  input = InputProvider::InputType::MouseHold;
  auto& own = player->UpperRigidbodies()[0]->gameObject();
  // The contact lies about 2.5 units out, beyond the cup's own reach, so the distance rule cannot
  // be what refuses it; the body being the player's own must be.
  cup->OnCollisionEnter(Touch(own, own.GetComponent<engine::Collider>(), {2.5f, 1.6f, 0}));
  EXPECT_FALSE(cup->isStuck());
  input = InputProvider::InputType::NoInput;
  cup->OnCollisionEnter(Touch(wall->gameObject(), wall, {2.5f, 1.6f, 0}));
  EXPECT_FALSE(cup->isStuck());
}

TEST_F(RubberCupTest, SticksToAWallWhileHeldAndLetsGoOnRelease) {
  input = InputProvider::InputType::MouseHold;
  cup->OnCollisionEnter(Touch(wall->gameObject(), wall, {2.5f, 1.6f, 0}));
  ASSERT_TRUE(cup->isStuck());
  EXPECT_EQ(cup->transform().position(), engine::Vector3(2.5f, 1.6f, 0));
  engine::Vector3 held = player->spineRigidbody->transform().position();
  // Unheld, this speed would drop the spine about 0.25 units in three frames.
  player->spineRigidbody->SetVelocity({0, -5, 0});
  Frames(3);
  EXPECT_NEAR(glm::distance(player->spineRigidbody->transform().position(), held), 0.0f, 1e-4f);
  input = InputProvider::InputType::MouseUp;
  Frames(1);
  EXPECT_FALSE(cup->isStuck());
}

TEST_F(RubberCupTest, TheHoldsPushesDoNotShootTheCharacterOffAtRelease) {
  input = InputProvider::InputType::MouseHold;
  cup->OnCollisionEnter(Touch(wall->gameObject(), wall, {2.5f, 1.6f, 0}));
  ASSERT_TRUE(cup->isStuck());
  engine::Rigidbody& spine = *player->spineRigidbody;
  for (int frame = 0; frame < 30; ++frame) {
    // Pushes against the held body; if they were stored up, the release would apply 30 frames'
    // worth together.
    spine.AddForce(engine::Vector3(0, 400, 0), engine::ForceMode::Force);
    Frames(1);
  }
  input = InputProvider::InputType::MouseUp;
  Frames(1);
  ASSERT_FALSE(cup->isStuck());
  EXPECT_LT(glm::length(spine.velocity()), 1.0f) << "half a second of pushes let loose at once";
}

TEST_F(RubberCupTest, ContactsNearerThanTheCupItselfAreIgnored) {
  input = InputProvider::InputType::MouseHold;
  engine::Vector3 head = player->UpperRigidbodies()[2]->position();
  // The contact is 0.05 units from the body, while the cup sits about 0.3 above it, so it falls
  // inside the measured distance.
  cup->OnCollisionEnter(Touch(wall->gameObject(), wall, head + engine::Vector3(0.05f, 0, 0)));
  EXPECT_FALSE(cup->isStuck());
}

}  // namespace

}  // namespace game
