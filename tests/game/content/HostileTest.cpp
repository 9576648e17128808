/*
 * Checks the attackers that go after the player and bystanders: a boxer, runners, a kisser and a
 * shark, and also how a bystander on a ragdoll falls. Contacts are delivered by calling the
 * trigger and collision callbacks with a part of the victim, so nobody has to walk into reach.
 * Time passes either in engine frames or through steps called by hand, for which some tests set
 * the frame length on the test clock. An attack shows in two places, the attacker's target or
 * failure flag and the victim's own state, and the tests compare both.
 */
#include "engine/animation/Animator.h"
#include "game/content/ContactRelay.h"
#include "game/content/EnemyAttack.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/NPCDieBehavior.h"
#include "game/content/RunAndKissPlayer.h"
#include "game/content/RunToTarget.h"
#include "game/content/Shark.h"
#include "support/Clock.h"

namespace game {

using contenttest::LevelObjectTest;
using State = FartDieBehavior::CharacterState;

namespace {

class HostileTest : public LevelObjectTest {
 protected:
  /// A bystander: a knock-out behaviour and one body, away from everything.
  NPCDieBehavior& MakeBystander(engine::Vector3 at) {
    auto& root = Object("Bystander", at);
    auto& npc = root.AddComponent<NPCDieBehavior>();
    // The body sits on a child, so the collider handed to an attacker is not on the object with
    // the knock-out behaviour, and the attacker has to look further up for it.
    BodyObject("Head", at + engine::Vector3(0, 1.6f, 0), &root);
    npc.ManualStart();
    return npc;
  }
  // Takes the first collider found from the component's object downward. There must be one, since
  // the result is dereferenced.
  static engine::Collider& ColliderOf(engine::Component& c) { return *c.gameObject().GetComponentInChildren<engine::Collider>(); }
};

// --- the boxer -----------------------------------------------------------

class BoxerTest : public HostileTest {
 protected:
  // The order follows what depends on what: the base fixture first, then the knock-out behaviour
  // the boxer reads, and the fist assigned before the boxer itself starts.
  void SetUp() override {
    HostileTest::SetUp();
    auto& root = Object("Boxer", {0, 0, 0});
    die = &root.AddComponent<FartDieBehavior>();
    die->ManualStart();
    boxer = &root.AddComponent<EnemyAttack>();
    auto& fist = Object("Fist", {0, 1.4f, 0.5f}, &root).AddComponent<engine::SphereCollider>();
    fist.isTrigger = true;
    boxer->weaponCollider = &fist;
    boxer->ManualStart();
  }
  /// One frame step with the punch animation at `phase` of its loop.
  void FrameAt(float phase) {
    // The knock-out behaviour's state information is what the boxer reads.
    const_cast<engine::AnimatorStateInfo&>(die->animatorStateInfo()).normalizedTime = 3.0f + phase;
    boxer->ManualUpdate();
  }
  FartDieBehavior* die = nullptr;
  EnemyAttack* boxer = nullptr;
};

TEST_F(BoxerTest, FistIsLiveOnlyInItsWindowOfEachPunch) {
  MakePlayer({1, 0, 0});
  boxer->OnTriggerEnter(ColliderOf(*player->spineRigidbody));
  EXPECT_EQ(die->myState(), State::AttackingPlayer);
  EXPECT_FALSE(boxer->weaponCollider->enabled());
  // FrameAt makes this 3.05, three whole loops and a bit, so the boxer has to go by the fraction.
  // Of the phases tried, 0.12 and 0.15 lie inside the fist's window, 0.05 and 0.25 outside.
  FrameAt(0.05f);
  EXPECT_FALSE(boxer->weaponCollider->enabled());
  FrameAt(0.15f);
  EXPECT_TRUE(boxer->weaponCollider->enabled());
  FrameAt(0.25f);
  EXPECT_FALSE(boxer->weaponCollider->enabled());
  FrameAt(0.05f);  // the next loop: stays off until its window
  EXPECT_FALSE(boxer->weaponCollider->enabled());
  FrameAt(0.12f);
  EXPECT_TRUE(boxer->weaponCollider->enabled());
  // Knocked out in mid-punch: off at the next frame step and for good.
  die->DoFartBehavior({-3, 1, 0});
  // A standing boxer's fist is on at 0.15, as shown above, so finding it off here is due to the
  // knock-out.
  FrameAt(0.15f);
  EXPECT_FALSE(boxer->weaponCollider->enabled());
  FrameAt(0.15f);
  EXPECT_FALSE(boxer->weaponCollider->enabled());
}

TEST_F(BoxerTest, TurnsTowardItsVictim) {
  MakePlayer({3, 0, 0});
  boxer->OnTriggerEnter(ColliderOf(*player->spineRigidbody));
  Frames(1);
  // Gives the boxer two seconds to turn, 120 steps of 1/60 s, with the animation held at one
  // phase. The bound of 0.99 leaves about 8 degrees between its forward and the victim.
  for (int i = 0; i < 120; ++i) {
    const_cast<engine::AnimatorStateInfo&>(die->animatorStateInfo()).normalizedTime = 0.5f;
    testsupport::Clock::SetFrameDelta(1.0f / 60.0f);
    boxer->ManualUpdate();
  }
  engine::Vector3 to = glm::normalize(player->spineRigidbody->position() - boxer->transform().position());
  EXPECT_GT(glm::dot(boxer->transform().forward(), to), 0.99f);
}

TEST_F(BoxerTest, KeepsALivingVictimAndSwitchesOnceItIsDown) {
  NPCDieBehavior& first = MakeBystander({1, 0, 0});
  NPCDieBehavior& second = MakeBystander({-1, 0, 0});
  boxer->OnTriggerEnter(ColliderOf(first));
  EXPECT_EQ(boxer->target.Get(), &first);
  boxer->OnTriggerEnter(ColliderOf(second));
  EXPECT_EQ(boxer->target.Get(), &first) << "no switch while the first victim stands";
  // Between the two identical trigger calls only the first victim's state changes, with no trigger
  // exit, so the switch hangs on that victim being down.
  first.Die({1, 0, 0}, 0, engine::Color{0, 0, 0, 1}, nullptr);
  boxer->OnTriggerEnter(ColliderOf(second));
  EXPECT_EQ(boxer->target.Get(), &second);
}

TEST_F(BoxerTest, PlayerLeavingEndsTheAttackAndRestoresTheStance) {
  MakePlayer({1, 0, 0});
  // Set after the boxer was started facing 0, so the 30 that comes back at the end must have been
  // remembered when the attack began, not at start-up. The 80 set by hand stands in for turning
  // toward the victim.
  boxer->transform().SetEulerAngles({0, 30, 0});
  boxer->OnTriggerEnter(ColliderOf(*player->spineRigidbody));
  boxer->transform().SetEulerAngles({0, 80, 0});
  boxer->OnTriggerExit(ColliderOf(*player->spineRigidbody));
  EXPECT_EQ(die->myState(), State::Idle);
  EXPECT_EQ(boxer->target.Get(), nullptr);
  EXPECT_NEAR(boxer->transform().eulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(BoxerTest, ARivalInReachIsNoVictim) {
  auto& rival = Object("Rival", {1, 0, 0});
  // Body also supplies the collider that is fetched from the same object below.
  Body(rival);
  rival.AddComponent<FartDieBehavior>();
  boxer->OnTriggerEnter(*rival.GetComponent<engine::Collider>());
  EXPECT_EQ(boxer->target.Get(), nullptr);
  EXPECT_EQ(die->myState(), State::Idle);
}

// --- runners -------------------------------------------------------------

struct RunCase {
  bool velocity;
  // Distance covered in one second, as a multiple of runSpeed.
  float expectedSpeedFactor;
};
class RunnerTest : public HostileTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunnerTest, TransformModeRunsTwiceAsFarAsVelocityMode) {
  auto& root = Object("Runner", {0, 0.5f, 0});
  auto& body = Body(root);
  auto& runner = root.AddComponent<RunToTarget>();
  runner.runSpeed = 2;
  // The goal is 100 units off, so this stopping distance does not come into play within the
  // measured second. Runner and goal share the height 0.5, which keeps the heading level.
  runner.keepDistance = 0.5f;
  runner.isMoveVelocity = GetParam().velocity;
  runner._rigidbody = &body;
  runner.target = &Object("Goal", {100, 0.5f, 0}).transform();
  // Driven as the containers drive it: the move step per frame and per physics step.
  driver->onUpdate = [&runner] { runner.Move(); };
  // Transform mode moves the object on each call, so being called from both steps doubles its
  // distance: at speed 2 it covers 4 units in a second. Velocity mode just sets the same velocity
  // again and covers 2.
  driver->onFixedUpdate = [&runner] { runner.Move(); };
  // One frame passes before the start position is taken, so that getting under way is not
  // measured.
  Frames(1);
  float start = root.transform().position().x;
  Seconds(1.0f);
  float covered = root.transform().position().x - start;
  EXPECT_NEAR(covered, GetParam().expectedSpeedFactor * runner.runSpeed, 0.05f * runner.runSpeed);
  EXPECT_GT(glm::dot(root.transform().forward(), engine::Vector3(1, 0, 0)), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunnerTest, ::testing::Values(RunCase{false, 2.0f}, RunCase{true, 1.0f}));

TEST_F(HostileTest, WaitingRunnerStartsWhenThePlayerStartsWhateverTheDistance) {
  MakePlayer({50, 0, 0});
  auto& root = Object("Runner", {0, 0, 0});
  auto& runner = root.AddComponent<RunToTarget>();
  runner.runSpeed = 1;
  runner.isWaitPlayer = true;
  // Move is called outside the frame loop, so the length of its step is set by hand.
  testsupport::Clock::SetFrameDelta(0.1f);
  runner.Move();
  EXPECT_EQ(root.transform().position().x, 0.0f);
  EXPECT_TRUE(runner.isWaitPlayer);
  // Idle is what the runner takes as the player having started. No start distance is set, so the
  // 50 units between them do not hold it back.
  player->ForceChangeState(PlayerMain::PlayerState::Idle);
  runner.Move();
  EXPECT_FALSE(runner.isWaitPlayer);
  EXPECT_GT(root.transform().position().x, 0.0f);
}

TEST_F(HostileTest, RunnerWithAStartDistanceWaitsUntilThePlayerIsClose) {
  MakePlayer({5, 0, 0});
  // The player has already started, so from here on the start distance is what keeps the runner
  // waiting.
  player->ForceChangeState(PlayerMain::PlayerState::Idle);
  auto& root = Object("Runner", {0, 1, 0});
  auto& runner = root.AddComponent<RunToTarget>();
  runner.isWaitPlayer = true;
  runner.startRunDistance = 3;
  testsupport::Clock::SetFrameDelta(0.1f);
  runner.Move();
  EXPECT_TRUE(runner.isWaitPlayer);
  // Along x the gap shrinks from 5 to 2 units, across the limit of 3. Move itself clears
  // isWaitPlayer.
  root.transform().SetPosition({3, 1, 0});
  runner.Move();
  EXPECT_FALSE(runner.isWaitPlayer);
}

TEST_F(HostileTest, KisserHoldsThePlayersHeadAndFails) {
  MakePlayer({0, 0, 0});
  auto& root = Object("Kisser", {1, 0, 0});
  root.AddComponent<FartDieBehavior>();
  auto& kisser = root.AddComponent<RunAndKissPlayer>();
  kisser.ManualStart();
  engine::Collision touch;
  touch.gameObject = &player->UpperRigidbodies()[1]->gameObject();
  // The same touch is sent twice, first paused and then playing, so the game state accounts for
  // the difference.
  gameState = GameManager::GameState::Pause;
  kisser.OnCollisionEnter(touch);
  EXPECT_FALSE(kisser.isFailed()) << "only while playing";
  gameState = GameManager::GameState::Playing;
  kisser.OnCollisionEnter(touch);
  EXPECT_TRUE(kisser.isFailed());
  EXPECT_TRUE(player->isDead());
  // The touch came from upper body 1, yet the kisser takes hold of body 2, the head, rather than
  // the part it met.
  EXPECT_EQ(kisser.targetHeadTransform.Get(), &player->UpperRigidbodies()[2]->transform());
  EXPECT_TRUE(Logged("HitPlayerHead"));
}

TEST_F(HostileTest, KisserOnARagdollFeelsTouchesOfItsBodyParts) {
  MakePlayer({0, 0, 0});
  auto& root = Object("Kisser", {1, 0, 0});
  root.AddComponent<FartDieBehavior>();
  auto& kisser = root.AddComponent<RunAndKissPlayer>();
  auto& head = BodyObject("Head", {1, 1.6f, 0}, &root);
  // The kisser is on the root and the body on the head, so a contact reported to the head needs
  // the relay to get there.
  head.gameObject().AddComponent<ContactRelay>().target = &root;
  kisser.ManualStart();
  engine::Collision touch;
  touch.gameObject = &player->UpperRigidbodies()[2]->gameObject();
  // The physics engine tells the part; the relay tells the character.
  scene().SendMessage(head.gameObject(), engine::kCollisionEnter, "OnCollisionEnter",
                      [&](engine::Behaviour& b) { b.OnCollisionEnter(touch); });
  EXPECT_TRUE(kisser.isFailed());
}

TEST_F(HostileTest, BystanderOnAnActiveRagdollGoesLimp) {
  NPCDieBehavior& npc = MakeBystander({0, 0, 0});
  auto& ragdoll = npc.gameObject().AddComponent<engine::ActiveRagdoll>();
  // Assigned after the bystander was started, so the knock-out has to read the field at the moment
  // it happens.
  npc._activeRagdoll = &ragdoll;
  // Zero force, so the limpness checked below comes from the knock-out and not from a push.
  npc.Die({0, 0, 0}, 0, engine::Color{0, 0, 0, 1}, nullptr);
  EXPECT_FLOAT_EQ(ragdoll.pinWeight, 0.0f);
  EXPECT_LT(ragdoll.muscleWeight, 0.5f);
}

// --- the shark -----------------------------------------------------------

class SharkTest : public HostileTest {
 protected:
  Shark& MakeShark(engine::Vector3 parentAt) {
    auto& root = Object("SharkRoot");
    // The path is a sibling of the body, not its parent, so the shark stays active when its path
    // object is switched off.
    auto& path = Object("Path", parentAt, &root);
    // Positions are given in world space even below a parent, hence the added parentAt.
    Object("P1", parentAt + engine::Vector3(4, 0, 0), &path);
    Object("P2", parentAt + engine::Vector3(4, 4, 0), &path);
    auto& body = Object("Body", parentAt, &root);
    auto& mouth = body.AddComponent<engine::SphereCollider>();
    mouth.isTrigger = true;
    auto& shark = body.AddComponent<Shark>();
    shark.pathParent = &path.transform();
    shark.sharkTransform = &body.transform();
    shark.sharkJawTransform = &Object("Jaw", parentAt + engine::Vector3(0, 0, 0.5f), &body).transform();
    shark.loopDurasion = 3;
    return shark;
  }
};

TEST_F(SharkTest, PathStartsAtItsParentAndLapsClosed) {
  Shark& shark = MakeShark({10, 2, 0});
  shark.ManualStart();
  ASSERT_EQ(shark.path().size(), 3u);
  EXPECT_EQ(shark.path()[0], engine::Vector3(10, 2, 0));
  EXPECT_EQ(shark.path()[1], engine::Vector3(14, 2, 0));
  EXPECT_FALSE(shark.pathParent->gameObject().activeSelf());
  // One lap: three sides of lengths 4, 4 and √32 at an even speed, then back at the parent.
  float lap = 8 + std::sqrt(32.0f);
  // The lap is about 13.66 units in 3 s, roughly 4.55 units a second. The first corner, 4 units
  // along, is due after about 0.88 s and the return to the parent 2.12 s later. The tolerance of
  // 0.15 equals about 0.03 s of swimming.
  Seconds(3.0f * 4.0f / lap);
  EXPECT_NEAR(glm::distance(shark.sharkTransform->position(), engine::Vector3(14, 2, 0)), 0.0f, 0.15f);
  Seconds(3.0f - 3.0f * 4.0f / lap);
  EXPECT_NEAR(glm::distance(shark.sharkTransform->position(), engine::Vector3(10, 2, 0)), 0.0f, 0.15f);
}

TEST_F(SharkTest, BitingABystanderIsNoFailureBitingThePlayerIs) {
  Shark& shark = MakeShark({0, 0, 0});
  shark.ManualStart();
  NPCDieBehavior& npc = MakeBystander({0, -1, 0});
  shark.OnTriggerEnter(ColliderOf(npc));
  EXPECT_TRUE(npc.isDead());
  EXPECT_FALSE(shark.isFailed());
  auto& rival = Object("Rival", {0, 0, 0});
  Body(rival);
  rival.AddComponent<FartDieBehavior>();
  shark.OnTriggerEnter(*rival.GetComponent<engine::Collider>());
  // The rival's collider came after the bystander's but did not replace it: the shark passes
  // rivals over and keeps its earlier catch.
  EXPECT_EQ(shark.targetTransform.Get(), &npc.gameObject().GetComponentInChildren<engine::Collider>()->transform());
  MakePlayer({0, -1, 0});
  shark.OnTriggerEnter(ColliderOf(*player->spineRigidbody));
  EXPECT_TRUE(shark.isFailed());
  EXPECT_TRUE(player->isDead());
  // One physics step must put the player's spine exactly at the jaw; the comparison has no
  // tolerance, so easing toward it would not pass.
  shark.ManualFixedUpdate();
  EXPECT_EQ(player->spineRigidbody->transform().position(), shark.sharkJawTransform->position());
}

}  // namespace

}  // namespace game
