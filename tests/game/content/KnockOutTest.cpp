/*
 * Checks what a cloud does to a FartDieBehavior, and once to an NPCDieBehavior, by calling the
 * component directly in the headless world of LevelObjectTest. A rival test builds its character
 * with MakeRival, calls ManualStart, then usually hits it with DoFartBehavior and reads state,
 * velocity or scene objects straight away. Frames are run in the start delay test alone, where the
 * driver has to call ManualUpdate. Slow-down and combo requests land in the fixture's counters.
 */
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/LevelObjectFixture.h"
#include "game/content/NPCDieBehavior.h"

namespace game {

using contenttest::LevelObjectTest;
using State = FartDieBehavior::CharacterState;

namespace {

class KnockOutTest : public LevelObjectTest {
 protected:
  /// A rival whose force body is its own root body, with a sick effect.
  FartDieBehavior& MakeRival(engine::Vector3 at = {0, 1, 0}, float addForce = 5) {
    auto& root = Object("Rival", at);
    auto& body = Body(root, 1);
    auto& die = root.AddComponent<FartDieBehavior>();
    die._addForceRigidbody = &body;
    die.addForceValue = addForce;
    auto& sick = Object("Sick", at, &root).AddComponent<engine::ParticleSystem>();
    // With this off, an effect found playing after the hit was started by the knock-out, not by
    // its creation.
    sick.main.playOnAwake = false;
    die.sickParticle = &sick;
    return die;
  }
};

// Two equal hits of force 5 on a mass of 1 add up to a speed of 10, while slow-down and combo are
// counted once: a dead rival is pushed again but not celebrated again.
TEST_F(KnockOutTest, SecondCloudThrowsAgainButCelebratesOnce) {
  FartDieBehavior& rival = MakeRival();
  rival.ManualStart();
  EXPECT_FALSE(rival.isCompleted());
  rival.DoFartBehavior({-3, 1, 0});
  EXPECT_EQ(rival.myState(), State::Dead);
  EXPECT_TRUE(rival.isCompleted());
  EXPECT_TRUE(rival.isInteracted());
  EXPECT_TRUE(rival.sickParticle->isPlaying());
  rival.DoFartBehavior({-3, 1, 0});
  EXPECT_EQ(slowDowns, 1);
  EXPECT_EQ(combos, 1);
  // Thrown twice all the same.
  EXPECT_NEAR(rival._addForceRigidbody->velocity().x, -10.0f, 1e-3f);
}

// The source is at x = -3 and the rival at x = 0, both at height 1, so the direction is (-1, 0, 0)
// and force 5 on mass 1 gives -5 on x. No physics step is needed before the velocity shows it.
TEST_F(KnockOutTest, ImpulseGoesTowardTheCloudsSource) {
  FartDieBehavior& rival = MakeRival({0, 1, 0}, 5);
  rival.ManualStart();
  rival.DoFartBehavior({-3, 1, 0});
  engine::Vector3 v = rival._addForceRigidbody->velocity();
  EXPECT_NEAR(v.x, -5.0f, 1e-3f);
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

TEST_F(KnockOutTest, KnockOutDisablesOwnCollidersAndTintsMeshes) {
  FartDieBehavior& rival = MakeRival();
  rival.deadMaterial = std::make_shared<engine::Material>("Toon");
  rival.deadMaterial->SetColor(engine::Color{0.2f, 0.8f, 0.3f, 1});
  auto& mesh = Object("Mesh", {}, &rival.gameObject()).AddComponent<engine::SkinnedMeshRenderer>();
  rival.meshes.emplace_back(&mesh);
  auto* own = rival.gameObject().GetComponent<engine::Collider>();
  rival.ManualStart();
  rival.DoFartBehavior({-3, 1, 0});
  EXPECT_FALSE(own->enabled());
  EXPECT_EQ(mesh.material().color().g, 0.8f);
}

TEST_F(KnockOutTest, MissingSickEffectStillKnocksOut) {
  FartDieBehavior& rival = MakeRival();
  rival.sickParticle = nullptr;
  rival.ManualStart();
  rival.DoFartBehavior({-3, 1, 0});
  EXPECT_EQ(rival.myState(), State::Dead);
}

struct VersionCase {
  int seVersion;
  bool shown;
};
class ObjectToEnableTest : public KnockOutTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ObjectToEnableTest, ShownFromVersionFourOn) {
  seVersion = GetParam().seVersion;
  FartDieBehavior& rival = MakeRival();
  auto& confetti = Object("Confetti", {}, &rival.gameObject());
  rival.objectToEnable = &confetti;
  rival.ManualStart();
  EXPECT_FALSE(confetti.activeSelf());
  rival.DoFartBehavior({-3, 1, 0});
  EXPECT_EQ(confetti.activeSelf(), GetParam().shown);
}

// 3 and 4 stand on either side of the threshold, so moving it by one in either direction fails a
// case.
INSTANTIATE_TEST_SUITE_P(SeVersions, ObjectToEnableTest,
                         ::testing::Values(VersionCase{0, false}, VersionCase{3, false}, VersionCase{4, true},
                                           VersionCase{9, true}));

TEST_F(KnockOutTest, StartDelayFreezesForItsFramesThenLetsGo) {
  FartDieBehavior& rival = MakeRival();
  rival.startAnimationDelayDuration = 1.5f;
  rival.ManualStart();
  driver->onUpdate = [&] { rival.ManualUpdate(); };
  // 1.4 s is 84 frames, just short of the 1.5 s delay; the 12 frames below bring the total to 1.6
  // s, just past it.
  Seconds(1.4f);
  EXPECT_TRUE(rival._addForceRigidbody->isKinematic);
  Seconds(0.2f);
  EXPECT_FALSE(rival._addForceRigidbody->isKinematic);
}

TEST_F(KnockOutTest, ChangeStateNeverRevivesAKnockedOutCharacter) {
  FartDieBehavior& rival = MakeRival();
  rival.ManualStart();
  // A living rival must accept a new state, or the refusal after the knock-out would prove
  // nothing.
  rival.ChangeState(State::AttackingPlayer);
  EXPECT_EQ(rival.myState(), State::AttackingPlayer);
  rival.DoFartBehavior({-3, 1, 0});
  rival.ChangeState(State::Idle);
  EXPECT_EQ(rival.myState(), State::Dead);
}

TEST_F(KnockOutTest, SetInfoTakesOnlyTheEffectNamedSick) {
  FartDieBehavior& rival = MakeRival();
  engine::ParticleSystem* original = rival.sickParticle.Get();
  auto& other = Object("Smoke").AddComponent<engine::ParticleSystem>();
  rival.SetInfo(&other);
  EXPECT_EQ(rival.sickParticle.Get(), original);
  auto& sick = Object("Sick").AddComponent<engine::ParticleSystem>();
  rival.SetInfo(&sick);
  EXPECT_EQ(rival.sickParticle.Get(), &sick);
}

TEST_F(KnockOutTest, BystanderIsThrownFromItsHeadAndLogsDead) {
  auto& root = Object("Bystander", {0, 0, 0});
  auto& npc = root.AddComponent<NPCDieBehavior>();
  auto& head = BodyObject("Head", {0, 1.7f, 0}, &root);
  // Starts frozen so that the cleared flag after Die shows the head was released.
  head.isKinematic = true;
  npc.ManualStart();
  // Without an animator there are no bones to find: still knocked out, with a warning.
  npc.Die({1, 0, 0}, 4, engine::Color{0, 0, 0, 1}, nullptr);
  EXPECT_TRUE(npc.isDead());
  EXPECT_FALSE(head.isKinematic);
  EXPECT_TRUE(Logged("Dead"));
}

}  // namespace

}  // namespace game
