/*
 * Sends blasts and contacts at props, hazards, bystanders, rivals and the player, and checks who
 * is pushed, knocked out or left alone. Most tests call Hit or a collision callback directly
 * instead of letting bodies meet, so the outcome hangs on the object passed in, its tag, the game
 * state and the player's state. The helpers return behaviours that have already been started, and
 * tests set any further fields afterwards. The reflector and the torch work over time, so their
 * tests also let seconds pass between checks.
 */
#include "game/content/BlowAwayCollisionDetector.h"
#include "game/content/BlowOffObject.h"
#include "game/content/BlowOffPlayer.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/NPCDieBehavior.h"
#include "game/content/ObjectReflector.h"
#include "game/content/Torch.h"
#include "game/content/UnSetCollider.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class HazardTest : public LevelObjectTest {
 protected:
  // The force is set before the frame that starts the prop. The lift test depends on that start:
  // it expects a kinematic body beforehand and a free one after the blast.
  BlowOffObject& MakeProp(engine::Vector3 at, float force) {
    auto& o = Object("Prop", at);
    Body(o, 1);
    auto& prop = o.AddComponent<BlowOffObject>();
    prop.addForce = force;
    Frames(1);  // its start makes it rest
    return prop;
  }
  // Started with blowForce 10; options such as isKillPlayer or targetTags are set by the tests
  // after this returns and are read at the time of the hit.
  BlowOffPlayer& MakeHazard(engine::Vector3 at) {
    auto& o = Object("Hazard", at);
    o.AddComponent<engine::BoxCollider>();
    auto& hazard = o.AddComponent<BlowOffPlayer>();
    hazard.blowForce = 10;
    hazard.ManualStart();
    return hazard;
  }
  // The tag "Mob" matters to the target tag test. No collider is added, so tests pass the root
  // object itself to Hit.
  NPCDieBehavior& MakeBystander(engine::Vector3 at) {
    auto& root = Object("Bystander", at);
    root.SetTag("Mob");
    auto& npc = root.AddComponent<NPCDieBehavior>();
    npc.ManualStart();
    return npc;
  }
  // Indexes the player's upper bodies, the ones a hazard reacts to. MakePlayer must have run
  // first, and `i` must lie within that list.
  engine::GameObject& PlayerPart(int i) { return player->UpperRigidbodies()[static_cast<std::size_t>(i)]->gameObject(); }
};

struct PropCase {
  engine::Vector3 source;
  float force;
};
class PropLiftTest : public HazardTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropLiftTest, VerticalImpulseIsForceSquaredOverThreeFromAnyDirection) {
  BlowOffObject& prop = MakeProp({0, 0, 0}, GetParam().force);
  EXPECT_TRUE(prop.rigidbody->isKinematic);
  prop.DoFartBehavior(GetParam().source);
  float f = GetParam().force;
  // No frame has run since the blast, so the prop is still at the origin. From (-2, 0, 0) with
  // force 6, d is (1, 0, 0), giving v.x = 6 and v.y = 36 / 3 = 12. From (0, 5, 0) with force 3, d
  // points straight down, yet v.y is still 9 / 3 = 3: the lift does not depend on the direction.
  engine::Vector3 d = glm::normalize(prop.transform().position() - GetParam().source);
  engine::Vector3 v = prop.rigidbody->velocity();
  EXPECT_FALSE(prop.rigidbody->isKinematic);
  EXPECT_NEAR(v.y, f * f / 3.0f, 1e-3f);
  EXPECT_NEAR(v.x, d.x * f, 1e-3f);
  EXPECT_TRUE(prop.isInteracted());
}

INSTANTIATE_TEST_SUITE_P(Blasts, PropLiftTest,
                         ::testing::Values(PropCase{{-2, 0, 0}, 6}, PropCase{{3, -1, 0}, 6}, PropCase{{0, 5, 0}, 3}));

TEST_F(HazardTest, SensorBlowsAPropAwayOnceAndSpawnsItsHitEffect) {
  BlowOffObject& prop = MakeProp({1, 0, 0}, 6);
  // The sensor needs this parent: the next test shows that a cloud without one blows nothing away.
  auto& owner = Object("Farter", {-1, 0, 0});
  auto& cloud = Object("Cloud", {-1, 0, 0}, &owner);
  auto& sensor = cloud.AddComponent<BlowAwayCollisionDetector>();
  sensor._particleSystem.path = "Effects/Confetti";
  sensor.type = collisionType::Particle;
  sensor.Hit(prop.gameObject());
  // Force 6 gives 6 * 6 / 3 = 12, the lift rule checked above. A second impulse added on top would
  // read 24.
  EXPECT_NEAR(prop.rigidbody->velocity().y, 12.0f, 1e-3f);
  EXPECT_EQ(cloud.transform().childCount(), 1);
  sensor.Hit(prop.gameObject());
  EXPECT_NEAR(prop.rigidbody->velocity().y, 12.0f, 1e-3f) << "a blown prop is not blown again";
  EXPECT_EQ(cloud.transform().childCount(), 1);
}

TEST_F(HazardTest, SensorWithoutAParentSpawnsItsEffectButBlowsNothing) {
  BlowOffObject& prop = MakeProp({1, 0, 0}, 6);
  auto& cloud = Object("Cloud");
  auto& sensor = cloud.AddComponent<BlowAwayCollisionDetector>();
  sensor._particleSystem.path = "Effects/Confetti";
  sensor.isFart = true;
  sensor.Hit(prop.gameObject());
  EXPECT_FALSE(prop.isInteracted());
  EXPECT_EQ(cloud.transform().childCount(), 0) << "with isFart only \"BlowAwayMob\" objects get the effect";
  // The tag is all that changes between the two hits, so the effect appearing now hangs on it.
  prop.gameObject().SetTag("BlowAwayMob");
  sensor.Hit(prop.gameObject());
  EXPECT_EQ(cloud.transform().childCount(), 1);
}

TEST_F(HazardTest, SensorNeverKnocksOutItsOwner) {
  auto& rival = Object("Rival", {0, 0, 0});
  auto& die = rival.AddComponent<FartDieBehavior>();
  die._parentTransform = &rival.transform();
  auto& part = BodyObject("Chest", {0, 1, 0}, &rival);
  auto& cloud = Object("Cloud", {0, 1, 0}, &part.gameObject());
  auto& sensor = cloud.AddComponent<BlowAwayCollisionDetector>();
  // The rival and the sensor both name the rival's root, so a hit on this chest is a hit on the
  // sensor's owner. The second rival has another root, and the same kind of hit knocks it out.
  sensor.parentTransform = &rival.transform();
  sensor.Hit(part.gameObject());
  EXPECT_EQ(die.myState(), FartDieBehavior::CharacterState::Idle);
  auto& other = Object("OtherRival", {3, 0, 0});
  auto& otherDie = other.AddComponent<FartDieBehavior>();
  // The hit lands on a child body, so the sensor has to find the knock-out behaviour further up
  // the hierarchy.
  sensor.Hit(BodyObject("Chest", {3, 1, 0}, &other).gameObject());
  EXPECT_EQ(otherDie.myState(), FartDieBehavior::CharacterState::Dead);
}

TEST_F(HazardTest, NonKillingHazardPushesThePlayerButNeverFails) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  hazard.isKillPlayer = false;
  hazard.Hit(PlayerPart(0));
  EXPECT_FALSE(hazard.isFailed());
  EXPECT_FALSE(player->isDead());
  // With force 10, a speed above 9 along x means the push goes almost wholly away from the hazard
  // at x = 0, toward the player's side at x = 2.
  EXPECT_GT(player->spineRigidbody->velocity().x, 9.0f);
}

TEST_F(HazardTest, KillingHazardKnocksOutThePlayerThroughAnUpperBodyOnly) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  auto& foot = BodyObject("Foot", {2, 0.1f, 0}, &player->gameObject());
  // The foot has the player's tag and hangs below the player, so neither of these is enough for a
  // knock-out; the hit has to land on one of the upper bodies.
  foot.gameObject().SetTag("Player");
  hazard.Hit(foot.gameObject());
  EXPECT_FALSE(hazard.isFailed());
  hazard.Hit(PlayerPart(2));
  EXPECT_TRUE(hazard.isFailed());
  EXPECT_TRUE(player->isDead());
  EXPECT_TRUE(Logged("BlowOffPlayer: "));
}

TEST_F(HazardTest, HazardIsInertOutsidePlayAndOnceThePlayerIsDown) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  NPCDieBehavior& npc = MakeBystander({-2, 0, 0});
  gameState = GameManager::GameState::Complete;
  hazard.Hit(PlayerPart(0));
  hazard.Hit(npc.gameObject());
  EXPECT_FALSE(hazard.isFailed());
  EXPECT_FALSE(npc.isDead());
  // Back to Playing, so that in the second half the player being down is the one thing that can
  // hold the hazard back.
  gameState = GameManager::GameState::Playing;
  player->ForceChangeState(PlayerMain::PlayerState::Dead);
  hazard.Hit(npc.gameObject());
  EXPECT_FALSE(npc.isDead());
}

TEST_F(HazardTest, BystandersAndRivals) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  NPCDieBehavior& npc = MakeBystander({-2, 0, 0});
  hazard.Hit(npc.gameObject());
  EXPECT_TRUE(npc.isDead());
  EXPECT_FALSE(hazard.isFailed()) << "a bystander's knock-out loses nothing";
  auto& rival = Object("Rival", {-3, 0, 0});
  auto& die = rival.AddComponent<FartDieBehavior>();
  // Unlike the sensor's cloud, this hazard leaves a rival standing.
  hazard.Hit(rival);
  EXPECT_EQ(die.myState(), FartDieBehavior::CharacterState::Idle);
}

TEST_F(HazardTest, DisabledOnlyByAHitOnATargetTag) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  hazard.isDisableWhenHit = true;
  hazard.targetTags = {"Player"};
  // The bystander goes first: it is tagged "Mob", which is not a target tag, so the hazard stays
  // on. The player hit that follows switches it off.
  hazard.Hit(MakeBystander({-2, 0, 0}).gameObject());
  EXPECT_TRUE(hazard.gameObject().activeSelf());
  hazard.Hit(PlayerPart(1));
  EXPECT_FALSE(hazard.gameObject().activeSelf());
  EXPECT_TRUE(Logged("Hit Player"));
}

TEST_F(HazardTest, BlownAwayPropDisarmsItsHazard) {
  MakePlayer({2, 0, 0});
  BlowOffPlayer& hazard = MakeHazard({0, 1, 0});
  BlowOffObject& prop = MakeProp({0, 3, 0}, 2);
  // The link ties the hazard to a separate prop. Once that prop is blown away, a hit on an upper
  // body, which otherwise knocks the player out, does nothing.
  hazard._blowOffObject = &prop;
  prop.DoFartBehavior({0, 0, 0});
  hazard.Hit(PlayerPart(0));
  EXPECT_FALSE(player->isDead());
}

TEST_F(HazardTest, ReflectorSwallowsOneCollisionAfterEachPush) {
  MakePlayer({0, 0, 0});
  // The bumper lies one unit below the contact point at the origin, so the push away from it
  // points straight up and reflectDirection.y is 1.
  auto& surface = Object("Bumper", {0, -1, 0});
  auto& reflector = surface.AddComponent<ObjectReflector>();
  reflector.reflectForce = 1;
  reflector.reflectDuration = 0.1f;
  driver->onFixedUpdate = [&reflector] { reflector.ManualFixedUpdate(); };
  driver->onLateUpdate = [&reflector] { reflector.ManualLateUpdate(); };
  engine::Collision touch;
  touch.gameObject = &PlayerPart(0);
  engine::ContactPoint contact;
  contact.point = {0, 0, 0};
  touch.contacts.push_back(contact);
  player->ForceChangeState(PlayerMain::PlayerState::Farting);

  reflector.OnCollisionEnter(touch);
  EXPECT_TRUE(reflector.isReflecting);
  EXPECT_EQ(player->playerState(), PlayerMain::PlayerState::Idle);
  EXPECT_NEAR(reflector.reflectDirection.y, 1.0f, 1e-5f);
  // Twice reflectDuration, so the push is over by the time the flag and the speed are read.
  Seconds(0.2f);
  EXPECT_FALSE(reflector.isReflecting);
  EXPECT_GT(player->spineRigidbody->velocity().y, 0.5f);
  // The same touch is sent three times in this test: the first starts a push, the second is
  // swallowed, the third starts a push again.
  reflector.OnCollisionEnter(touch);
  EXPECT_FALSE(reflector.isReflecting) << "the first touch after a push is swallowed";
  reflector.OnCollisionEnter(touch);
  EXPECT_TRUE(reflector.isReflecting);
}

TEST_F(HazardTest, ReflectorLeavesAKnockedOutPlayerDown) {
  MakePlayer({0, 0, 0});
  auto& reflector = Object("Bumper", {0, -1, 0}).AddComponent<ObjectReflector>();
  player->ForceChangeState(PlayerMain::PlayerState::Dead);
  engine::Collision touch;
  touch.gameObject = &PlayerPart(0);
  // A touch turned Farting into Idle in the test above; the same change here would put a
  // knocked-out player back on its feet.
  reflector.OnCollisionEnter(touch);
  EXPECT_EQ(player->playerState(), PlayerMain::PlayerState::Dead);
}

TEST_F(HazardTest, TorchFlaresOnceAtATimeAndRestoresItsFlame) {
  auto& torchObject = Object("Torch", {0, 0, 0});
  auto& flame = Object("Flame", {0, 1, 0}, &torchObject).AddComponent<engine::ParticleSystem>();
  auto& torch = torchObject.AddComponent<Torch>();
  torch.fire = &flame;
  torch.fireTargetTransform = &Object("Target", {5, 0, 0}).transform();
  torch.ScaleAmount = {2, 3, 1};
  torch.ScaleTime = 0.1f;
  torch.FireTime = 0.2f;
  torch.DoFartBehavior({});
  // Taken after the blast has aimed the flame. When the flare ends the scale goes back to 1, but
  // this aim is kept.
  engine::Quaternion pointed = flame.transform().rotation();
  EXPECT_TRUE(torch.isFlaring());
  // A straight line from the flame at height 1 down to the target has a dot product of 5 / √26,
  // about 0.98, so the bound of 0.99 asks for a more level aim than that.
  EXPECT_GT(glm::dot(flame.transform().forward(), engine::Vector3(1, 0, 0)), 0.99f);
  Seconds(0.15f);
  EXPECT_NEAR(flame.transform().localScale().y, 3.0f, 1e-3f);
  // The 0.45 s now passed cover 0.1 s of growing, 0.2 s of burning and up to another 0.1 s of
  // shrinking.
  Seconds(0.3f);
  EXPECT_FALSE(torch.isFlaring());
  EXPECT_NEAR(flame.transform().localScale().y, 1.0f, 1e-3f);
  EXPECT_NEAR(engine::Math::Angle(flame.transform().rotation(), pointed), 0.0f, 1e-2f);
  torch.DoFartBehavior({});
  EXPECT_TRUE(torch.isFlaring()) << "fanned again once the flare is over";
}

TEST_F(HazardTest, ColliderSwitchInTriggerModeComesBackOnExit) {
  auto& door = Object("Door").AddComponent<engine::BoxCollider>();
  auto& zone = Object("Zone").AddComponent<UnSetCollider>();
  zone.collider = &door;
  zone.targetTag = {"Ball"};
  zone.type = collisionType::Trigger;
  auto& ball = Object("Ball");
  ball.SetTag("Ball");
  auto& ballCollider = ball.AddComponent<engine::SphereCollider>();
  // Zone and door are separate objects, and the ball matches by its tag. The callbacks are called
  // directly, so nothing has to overlap for the door's collider to go off and come back.
  zone.OnTriggerEnter(ballCollider);
  EXPECT_FALSE(door.enabled());
  zone.OnTriggerExit(ballCollider);
  EXPECT_TRUE(door.enabled());
}

}  // namespace

}  // namespace game
