/*
 * Checks how a toilet goal opens its lid and takes the player in, and how a cubicle door closes on
 * a ragdoll part. Each driven frame first judges whether the lid may open, then turns it, so the
 * state moves from Idle through OpeningLid to WaitingPlayer, with guards holding it in Idle until
 * they are down. Trigger and collision callbacks are mostly called directly, while the player
 * already in the bowl is left to the stepped physics.
 */
#include "engine/physics/Joint.h"
#include "engine/tween/Tween.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/PullPlayerToTarget.h"
#include "game/content/Toilet.h"
#include "game/content/ToiletGoal.h"

namespace game {

using contenttest::LevelObjectTest;
using ToiletState = ToiletGoal::ToiletState;

namespace {

class ToiletTest : public LevelObjectTest {
 protected:
  /// A toilet at (3, 0, 0) with a lid, a bowl trigger and a switched-off pull zone.
  ToiletGoal& MakeToilet(int guards) {
    auto& root = Object("Toilet", {3, 0, 0});
    // The bowl spans one unit around the root, so y from -0.5 to 0.5; the overlap test below
    // places the player to fit it.
    auto& bowl = root.AddComponent<engine::BoxCollider>();
    bowl.isTrigger = true;
    bowl.size = {1, 1, 1};
    auto& toilet = root.AddComponent<ToiletGoal>();
    toilet.lidTransform = &Object("Lid", {3, 0.6f, 0}, &root).transform();
    toilet.closeLidX = 0;
    toilet.openLidX = -110;
    toilet.openSpeed = 8;
    auto& pull = Object("Pull", {3, 0, 0}, &root);
    pull.SetActive(false);
    toilet.pullPlayerToTarget = &pull.AddComponent<PullPlayerToTarget>();
    auto& detect = Object("Detect", {3, 0.3f, 0}, &root).AddComponent<engine::SphereCollider>();
    detect.isTrigger = true;
    toilet.playerDetectCollider = &detect;
    for (int i = 0; i < guards; ++i) {
      auto& guard = Object("Guard" + std::to_string(i), {-3.0f - static_cast<float>(i), 0, 0});
      auto& die = guard.AddComponent<FartDieBehavior>();
      die.ManualStart();
      toilet._fartDieBehaviors.emplace_back(&die);
    }
    // Started after the lid, the pull zone and the guards are wired, so that ManualStart finds
    // them in place.
    toilet.ManualStart();
    // The lambda keeps a reference past this method's return; it stays valid as long as the scene
    // holds the component.
    driver->onUpdate = [&toilet] {
      toilet.JudgeCanOpen();
      toilet.OpenLid();
    };
    return toilet;
  }
  void OpenFully(ToiletGoal& toilet) {
    // Capped at 600 frames so that a stuck lid fails instead of hanging. The ASSERT leaves this
    // helper alone, so a caller runs on after a failure.
    for (int i = 0; i < 600 && toilet.toiletState() != ToiletState::WaitingPlayer; ++i) Frames(1);
    ASSERT_EQ(toilet.toiletState(), ToiletState::WaitingPlayer);
  }
  engine::Collider& SpineCollider() { return *player->spineRigidbody->gameObject().GetComponent<engine::Collider>(); }
};

TEST_F(ToiletTest, WithoutGuardsTheLidStartsOpeningInTheFirstDrivenFrame) {
  ToiletGoal& toilet = MakeToilet(0);
  EXPECT_EQ(toilet.toiletState(), ToiletState::Idle);
  Frames(1);
  EXPECT_EQ(toilet.toiletState(), ToiletState::OpeningLid);
  EXPECT_TRUE(toilet.pullPlayerToTarget->gameObject().activeSelf());
}

TEST_F(ToiletTest, OpensOnlyOnceEveryGuardIsDown) {
  ToiletGoal& toilet = MakeToilet(2);
  Frames(3);
  EXPECT_EQ(toilet.toiletState(), ToiletState::Idle);
  toilet._fartDieBehaviors[0]->DoFartBehavior({0, 0, 0});
  Frames(3);
  EXPECT_EQ(toilet.toiletState(), ToiletState::Idle);
  EXPECT_FALSE(toilet.pullPlayerToTarget->gameObject().activeSelf());
  toilet._fartDieBehaviors[1]->DoFartBehavior({0, 0, 0});
  Frames(1);
  EXPECT_EQ(toilet.toiletState(), ToiletState::OpeningLid);
}

TEST_F(ToiletTest, LidSwingsPastNinetyDegreesToItsOpenAngle) {
  ToiletGoal& toilet = MakeToilet(0);
  Frames(1);
  float before = toilet.lidAngle();
  Frames(1);
  EXPECT_LT(toilet.lidAngle(), before);
  OpenFully(toilet);
  EXPECT_FLOAT_EQ(toilet.lidAngle(), -110.0f);
  // Rotated vectors are compared because Euler angles read back from a rotation past 90 degrees
  // can come out as another, equal triple. At -110 the turned vector's z is the cosine of 110
  // degrees, about -0.34; a lid stopped at -90 would give 0.
  engine::Vector3 down = toilet.lidTransform->localRotation() * engine::Vector3(0, 0, 1);
  engine::Vector3 expected = engine::Math::Euler(-110, 0, 0) * engine::Vector3(0, 0, 1);
  EXPECT_NEAR(glm::distance(down, expected), 0.0f, 1e-4f);
}

TEST_F(ToiletTest, TakesThePlayerInOnlyWhenOpenAndPlaying) {
  ToiletGoal& toilet = MakeToilet(0);
  MakePlayer({3, 0, 0});
  // Entering before the lid is open does nothing.
  toilet.OnTriggerEnter(SpineCollider());
  EXPECT_FALSE(toilet.isCompleted());
  OpenFully(toilet);
  // With the lid open and the right collider, the game state is the one thing left to forbid the
  // take-in.
  gameState = GameManager::GameState::GameOver;
  toilet.OnTriggerEnter(SpineCollider());
  EXPECT_FALSE(toilet.isCompleted());
  gameState = GameManager::GameState::Playing;
  // Another body of the player is not its spine.
  toilet.OnTriggerEnter(*player->UpperRigidbodies()[2]->gameObject().GetComponent<engine::Collider>());
  EXPECT_FALSE(toilet.isCompleted());
  toilet.OnTriggerEnter(SpineCollider());
  EXPECT_TRUE(toilet.isCompleted()) << "complete at the moment of take-in, before the squeeze ends";
  EXPECT_EQ(player->playerState(), PlayerMain::PlayerState::Clear);
  EXPECT_FLOAT_EQ(player->ActiveRagdoll()->pinWeight, 0.0f);
  Seconds(0.7f);
  engine::Vector3 chest = player->UpperRigidbodies()[2]->transform().position();
  EXPECT_NEAR(glm::distance(chest, toilet.transform().position()), 0.0f, 0.05f);
}

TEST_F(ToiletTest, APlayerAlreadyInTheBowlIsTakenInOnceTheLidOpens) {
  ToiletGoal& toilet = MakeToilet(1);
  // The spine rests inside the bowl trigger from the first step on.
  MakePlayer({3, -1, 0});
  Frames(3);
  EXPECT_FALSE(toilet.isCompleted()) << "the guard is still up";
  toilet._fartDieBehaviors[0]->DoFartBehavior({0, 0, 0});
  // If the lid never leaves Idle this ends after 600 frames, the loop below is skipped and the
  // final checks fail.
  for (int i = 0; i < 600 && toilet.toiletState() == ToiletState::Idle; ++i) Frames(1);
  while (toilet.toiletState() == ToiletState::OpeningLid) {
    EXPECT_FALSE(toilet.isCompleted()) << "not before the lid is fully open";
    Frames(1);
  }
  // One frame is granted for the take-in. The spine has been inside since long before, so the
  // toilet cannot wait for a new entry.
  Frames(1);
  EXPECT_TRUE(toilet.isCompleted());
  EXPECT_EQ(player->playerState(), PlayerMain::PlayerState::Clear);
}

TEST_F(ToiletTest, AnyRagdollPartClosesTheCubicleDoor) {
  auto& root = Object("Cubicle", {0, 0, 0});
  auto& cubicle = root.AddComponent<Toilet>();
  cubicle.doorTransform = &Object("Door", {0, 1, 0}, &root).transform();
  cubicle.doorCloseTime = 0.3f;
  auto& loose = Object("Box");
  engine::Collision touch;
  touch.gameObject = &loose;
  cubicle.OnCollisionEnter(touch);
  EXPECT_FALSE(cubicle.sequence.IsActive()) << "a body without a joint is not a ragdoll part";
  auto& part = Object("RivalArm");
  Body(part);
  part.AddComponent<engine::ConfigurableJoint>();
  touch.gameObject = &part;
  cubicle.OnCollisionEnter(touch);
  // The touch merely starts the door; completion waits for the 0.3 s close, which the 0.4 s below
  // covers.
  EXPECT_FALSE(cubicle.isCompleted());
  Seconds(0.4f);
  EXPECT_TRUE(cubicle.isCompleted());
  EXPECT_NEAR(cubicle.doorTransform->eulerAngles().y, 90.0f, 0.5f);
}

}  // namespace

}  // namespace game
