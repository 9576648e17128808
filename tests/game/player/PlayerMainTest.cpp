/*
 * Plays a level and checks how the character moves through its states, from waiting to farting,
 * idle and knocked out, and what each change does to sound, particles, bodies and materials. The
 * fixture starts the level in SetUp, so each case begins with a character in play. Cases then act
 * through the pointer, through an item handed to the spine's sensor, or by calling the character
 * or its parameters controller directly. Pointer and item effects need frames to pass before they
 * are read, whereas ManualFixedUpdate and the parameter setters show their result at once.
 */
#include <map>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/framework/StageColliderSetter.h"
#include "game/player/PlayerParametersController.h"
#include "game/player/Sensors.h"
#include "kit/sound/SoundManager.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

using engine::Vector3;

/// A pick-up the test hands to the player's item sensors.
class TestFeverItem : public engine::Component, public Item {
 public:
  // Counts deliveries, so a test can tell a touch the sensor ignored from one it passed on.
  int taken = 0;
  void DoGetItemBehavior() override { ++taken; }
};

class PlayerMainTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartPlaying();
  }
  /// The fever item touching the sensor on the spine, between frames.
  TestFeverItem& TouchFeverItem() {
    // Calls the sensor's trigger handler itself, so the touch needs no physics step and comes at a
    // known moment. Each call makes a new item and collider, placed high up at y = 300, away from
    // the character.
    auto& object = scene().CreateGameObject("FeverItem");
    object.transform().SetPosition({0, 300, 0});
    auto& collider = object.AddComponent<engine::BoxCollider>();
    auto& item = object.AddComponent<TestFeverItem>();
    auto* sensor = player().spineRigidbody->GetComponent<ItemDetector>();
    // An ASSERT cannot be used here because it returns void from the function; the test below
    // keeps a missing sensor from being dereferenced.
    EXPECT_TRUE(sensor) << "the parameters controller fits a sensor on the spine";
    if (sensor) sensor->OnTriggerEnter(collider);
    return item;
  }
  static Vexlo::SoundManager& Sounds() { return *gm().SoundManager(); }
  // The index is one of those listed by playingChannels; at() throws if it is out of range.
  static const Vexlo::SoundManager::Channel& Channel(int index) {
    return *Sounds().seChannels().at(static_cast<std::size_t>(index));
  }
  // A channel without a clip yields an empty string, which simply fails the comparisons with a
  // clip name.
  static std::string ClipOf(int channel) { return Channel(channel).ClipName().value_or(""); }
  /// Another install's sound-effect variant (the game's own list has one).
  static void SetSeVersion(int version) { const_cast<AbTests&>(gm().AbTests()).SeVersion = version; }
};

TEST_F(PlayerMainTest, AFeverItemStartsAFeverFartWithoutInputAndASecondOneRestartsIt) {
  ASSERT_EQ(player().playerState(), PlayerState::Wait);
  TestFeverItem& first = TouchFeverItem();
  TouchFeverItem();  // the same sensor, same frame: ignored while its flag is up
  EXPECT_EQ(first.taken, 1);
  Frames(1);
  EXPECT_EQ(player().playerState(), PlayerState::Farting);
  EXPECT_EQ(player().TargetParameters(), player().FeverParameters());
  ASSERT_EQ(player().playingChannels().size(), 1u);
  int feverChannel = player().playingChannels()[0];
  EXPECT_EQ(ClipOf(feverChannel), "fart_fever");

  // 20 frames are about 0.33 s, which is why the counter must have passed 0.3 before the second
  // item arrives.
  Frames(20);
  ASSERT_EQ(player().playerState(), PlayerState::Farting) << "a fever fart lasts its own push time";
  float counter = player().fartCounter();
  EXPECT_GT(counter, 0.3f);
  TestFeverItem& second = TouchFeverItem();
  Frames(1);
  // The sensor accepts items again by now; its flag only blocked the touch made in the same frame
  // as the first.
  EXPECT_EQ(second.taken, 1);
  // A restarted counter can hold two frames of time at most, about 0.033 s, against the 0.3 s and
  // more it had reached before.
  EXPECT_LT(player().fartCounter(), 2.5f / 60) << "the fart starts over";
  EXPECT_EQ(player().playerState(), PlayerState::Farting);
  ASSERT_FALSE(player().playingChannels().empty());
  EXPECT_EQ(ClipOf(player().playingChannels()[0]), "fart_fever");
}

TEST_F(PlayerMainTest, TheFeverSetNeverReachesTheCloud) {
  auto* cloud = player().fartParticle.Get();
  ASSERT_TRUE(cloud);
  // Copied before the fever starts, to compare with the value the live particle system holds
  // afterwards.
  float speed = cloud->main.startSpeed.constant;
  EXPECT_FLOAT_EQ(speed, player().NormalParameters()->fartStartSpeed);
  TouchFeverItem();
  Frames(5);
  // Without this check the cloud's unchanged values would prove nothing, as the fever might not
  // have begun.
  ASSERT_EQ(player().TargetParameters(), player().FeverParameters());
  EXPECT_FLOAT_EQ(cloud->main.startSpeed.constant, speed);
  EXPECT_FLOAT_EQ(cloud->main.startSize.constantMax, player().NormalParameters()->fartSize.y);
}

TEST_F(PlayerMainTest, ReleasingDuringAFeverFartEndsItAtOnceButNotItsSound) {
  TouchFeverItem();
  // The item has already started the fart; the pointer goes down only so that there is a release
  // to react to. It is held for three frames because a press released in the very next frame is
  // not reported as held.
  Press({700, 1300});
  Frames(3);
  ASSERT_EQ(player().playerState(), PlayerState::Farting);
  // A copy of the channel list, so that the comparison after the release is with the channels as
  // they were during the fart.
  std::vector<int> channels = player().playingChannels();
  ASSERT_FALSE(channels.empty());
  Release();
  Frames(2);
  EXPECT_EQ(player().playerState(), PlayerState::Idle);
  EXPECT_EQ(player().playingChannels(), channels);
  for (int c : channels) EXPECT_EQ(Channel(c).fadeSpeed, 0) << "the fever sound plays on";

  // The next fart by the pointer: the normal sound, the fever push.
  Press({700, 1300});
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::Farting; }, 10), 0);
  EXPECT_EQ(player().TargetParameters(), player().FeverParameters());
  ASSERT_FALSE(player().playingChannels().empty());
  // rfind with position 0 tests for a prefix. The fever clip has the same prefix, so the next line
  // has to exclude it by its full name.
  EXPECT_EQ(ClipOf(player().playingChannels()[0]).rfind("fart_", 0), 0u);
  EXPECT_NE(ClipOf(player().playingChannels()[0]), "fart_fever");
  Release();
}

// The counterpart of the fever case: a normal fart runs for its own push time even when the
// pointer goes up early.
TEST_F(PlayerMainTest, ReleasingDuringANormalFartDoesNotEndIt) {
  Press({700, 1300});
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::Farting; }, 10), 0);
  Release();
  Frames(3);
  EXPECT_EQ(player().playerState(), PlayerState::Farting);
}

struct SoundCase {
  int seVersion;
  bool stopsAtTheEndOfThePush;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << "SeVersion " << c.seVersion; }

class FartSoundEnd : public PlayerMainTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(FartSoundEnd, FromVersion7TheSoundFadesWhenThePushEnds) {
  SetSeVersion(GetParam().seVersion);
  Press({700, 1300});
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::Farting; }, 10), 0);
  // Copied because the player's own list is emptied when the sound is stopped, and the channels
  // must still be looked up to see them fading.
  std::vector<int> channels = player().playingChannels();
  ASSERT_FALSE(channels.empty());
  for (int c : channels) ASSERT_EQ(Channel(c).fadeSpeed, 0);
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::EndFarting; }, 60), 0);
  // No frame runs after this, so the checks below see the sound as the end of the push left it,
  // not as a result of the release.
  Release();
  if (GetParam().stopsAtTheEndOfThePush) {
    EXPECT_TRUE(player().playingChannels().empty());
    // A negative fade speed lowers the volume, and zero means that no fade is running.
    for (int c : channels) EXPECT_LT(Channel(c).fadeSpeed, 0) << "a 0.1 s fade-out";
  } else {
    EXPECT_EQ(player().playingChannels(), channels);
    for (int c : channels) EXPECT_EQ(Channel(c).fadeSpeed, 0) << "the sound runs to its end";
  }
}

// Versions 6 and 7 lie on either side of the change, and 9 shows that it holds for a later version
// too.
INSTANTIATE_TEST_SUITE_P(Versions, FartSoundEnd,
                         ::testing::Values(SoundCase{6, false}, SoundCase{7, true}, SoundCase{9, true}));

struct ClampCase {
  Vector3 before, after;
};

TEST_F(PlayerMainTest, WhileWaitingTheUpperBodiesCannotDriftNorRiseFast) {
  // Sideways and depth speed drop to zero, and upward speed is capped at 2: 5 becomes 2, while 1.5
  // and the falling speed of -4 pass unchanged.
  const ClampCase cases[] = {{{3, 5, 1}, {0, 2, 0}}, {{3, -4, 1}, {0, -4, 0}}, {{-1, 1.5f, 2}, {0, 1.5f, 0}}};
  ASSERT_EQ(player().playerState(), PlayerState::Wait);
  // Leaves the clamp as the only thing that can alter the vertical speed.
  player().NormalParameters()->addYForcePermanent = 0;
  for (const ClampCase& c : cases) {
    for (auto& body : player().UpperRigidbodies()) body->SetVelocity(c.before);
    // Called directly, without a physics step, so that gravity and contacts do not blur the
    // values.
    player().ManualFixedUpdate();
    for (auto& body : player().UpperRigidbodies()) {
      Vector3 v = body->velocity();
      EXPECT_NEAR(v.x, c.after.x, 1e-5);
      EXPECT_NEAR(v.y, c.after.y, 1e-5);
      EXPECT_NEAR(v.z, c.after.z, 1e-5);
    }
  }
}

TEST_F(PlayerMainTest, ThePermanentLiftGoesOnInEveryStateButWait) {
  // The lift is added to the velocity as it stands, not scaled by the step time: one call turns -3
  // into -3 + 0.5 = -2.5. The sideways speed of 1 survives, so the clamp of the waiting state is
  // not at work here.
  player().NormalParameters()->addYForcePermanent = 0.5f;
  for (PlayerState state : {PlayerState::Idle, PlayerState::Dead, PlayerState::Clear}) {
    player().ForceChangeState(state);
    player().spineRigidbody->SetVelocity({1, -3, 0});
    player().ManualFixedUpdate();
    EXPECT_NEAR(player().spineRigidbody->velocity().y, -2.5f, 1e-5) << static_cast<int>(state);
    EXPECT_NEAR(player().spineRigidbody->velocity().x, 1, 1e-5);
  }
}

TEST_F(PlayerMainTest, AKnockOutGoesLimpBlowsTheHeadAwayAndOpensTheBox) {
  // The third entry of the upper bodies is the head, the only body that receives the blow.
  engine::Rigidbody& head = *player().UpperRigidbodies()[2];
  // Gives each body a speed to lose, otherwise the zero velocities expected below would hold even
  // if Die stopped nothing.
  for (auto& body : player().allRigidbodies()) body->SetVelocity({0, 3, 0});
  const engine::Color red{1, 0, 0, 1};
  // The direction has length 1, so 0.6 and 0.8 are the shares of the force of 5 along y and z.
  player().Die({0, 0.6f, 0.8f}, 5, red, nullptr);

  EXPECT_TRUE(player().isDead());
  EXPECT_FLOAT_EQ(player().ActiveRagdoll()->pinWeight, 0);
  EXPECT_FLOAT_EQ(player().ActiveRagdoll()->muscleWeight, 0.1f);
  Vector3 v = head.velocity();
  EXPECT_NEAR(v.x, 0, 1e-4);
  // For a head of mass 2 this would be 0.6 * 5 / 2 = 1.5. The earlier upward speed of 3 does not
  // appear in the sum, so the head too is stopped before the impulse is applied.
  EXPECT_NEAR(v.y, 0.6f * 5 / head.mass, 1e-4) << "an impulse of the blow force along its direction";
  EXPECT_NEAR(v.z, 0.8f * 5 / head.mass, 1e-4);
  EXPECT_GT(head.angularVelocity().z, 0) << "and a spin about z";
  for (auto& body : player().allRigidbodies()) {
    if (body.Get() == &head) continue;
    EXPECT_EQ(body->velocity(), Vector3(0.0f)) << body->gameObject().name();
  }
  EXPECT_FALSE(player().fartParticle->gameObject().activeSelf());
  // An empty list would let the colour loop pass without checking anything.
  ASSERT_FALSE(player()._meshRenderers.empty());
  for (auto& mesh : player()._meshRenderers) EXPECT_EQ(mesh->material().color(), red);

  // The box is looked at one frame after the knock-out. Only the ground stays solid, so the body
  // still lands while the head can fly out at the top and the sides.
  Frames(1);
  StageColliderSetter* stage = levels().currentLevel()->StageSetter();
  EXPECT_TRUE(stage->ground->enabled());
  EXPECT_FALSE(stage->roof->enabled());
  EXPECT_FALSE(stage->left->enabled());
  EXPECT_FALSE(stage->right->enabled());
}

TEST_F(PlayerMainTest, MassAndDragAreSpreadOverTheBonesUnlessNegative) {
  std::map<std::string, engine::Rigidbody*> bodies;
  // The argument true includes inactive objects. Bodies are keyed by object name, so of two with
  // the same name only the later one would be checked.
  for (engine::Rigidbody* body : player().GetComponentsInChildren<engine::Rigidbody>(true)) {
    bodies[body->gameObject().name()] = body;
  }
  ASSERT_TRUE(bodies.count("Hips") && bodies.count("Chest") && bodies.count("LeftLowerLeg"));
  // Taken before the first change of parameters, since the setter writes straight into these
  // bodies.
  std::map<std::string, std::pair<float, float>> authored;
  for (auto& [name, body] : bodies) authored[name] = {body->mass, body->drag};

  PlayerParameter p = *player().NormalParameters();
  // A negative value means leave it alone. Mass and drag take turns being negative, so each is
  // seen both applied and skipped.
  p.mass = -1;
  p.drag = 2;
  player().SetNormalParameters(p);
  const char* weighted[] = {"Hips",         "Spine",        "Head",         "LeftUpperArm", "RightUpperArm",
                            "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",    "LeftUpperLeg",
                            "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",     "RightFoot"};
  for (auto& [name, body] : bodies) EXPECT_FLOAT_EQ(body->mass, authored[name].first) << name;
  for (const char* name : weighted) {
    ASSERT_TRUE(bodies.count(name)) << name;
    // Drag goes to each listed bone undivided, unlike mass, which is multiplied by the bone's
    // share.
    EXPECT_FLOAT_EQ(bodies[name]->drag, 2) << name;
  }
  EXPECT_FLOAT_EQ(bodies["Chest"]->drag, authored["Chest"].second) << "a bone outside the table keeps its drag";

  p.mass = 10;
  p.drag = -1;
  player().SetNormalParameters(p);
  // Shares are factors of the mass parameter, not parts of a whole: with 10, Hips and Spine get 10
  // each, Head 5 and RightHand 0.5, so the body weighs more than 10 in total.
  const std::pair<const char*, float> shares[] = {{"Hips", 1},         {"Spine", 1},          {"Head", 0.5f},
                                                  {"LeftUpperLeg", 0.6f}, {"RightLowerLeg", 0.3f}, {"LeftFoot", 0.1f},
                                                  {"RightUpperArm", 0.2f}, {"LeftLowerArm", 0.1f}, {"RightHand", 0.05f}};
  for (auto& [name, share] : shares) EXPECT_FLOAT_EQ(bodies[name]->mass, 10 * share) << name;
  EXPECT_FLOAT_EQ(bodies["Chest"]->mass, authored["Chest"].first);
  // The 2 comes from the first call; skipping the drag does not bring back the authored value.
  EXPECT_FLOAT_EQ(bodies["Hips"]->drag, 2) << "a negative drag leaves the last one";
}

TEST_F(PlayerMainTest, UpgradesApplyToTheCharacterAtOnceAndThePauseNeverGoesNegative) {
  auto& controller = *gm().PlayerParametersController();
  // A copy, because the upgrades below change the character's set while the old values are still
  // needed.
  PlayerParameter before = *player().NormalParameters();
  ASSERT_FLOAT_EQ(before.stopAddForceDuration, 0.2f);
  // The second argument shortens the pause: 0.2 - 0.3 would be -0.1, which is held at 0.
  controller.ChangePlayerParameter(0, 0.3f, 0, {0, 0});
  EXPECT_FLOAT_EQ(player().NormalParameters()->stopAddForceDuration, 0);

  // Speed and size are added to the values before the upgrade, the size pair going to the minimum
  // and maximum separately. The pause argument is 0 this time, and the pause stays at 0 instead of
  // returning to 0.2.
  controller.ChangePlayerParameter(0, 0, 1.5f, {0.1f, 0.2f});
  const PlayerParameter& after = *player().NormalParameters();
  EXPECT_FLOAT_EQ(after.fartStartSpeed, before.fartStartSpeed + 1.5f);
  auto& cloud = player().fartParticle->main;
  EXPECT_FLOAT_EQ(cloud.startSpeed.constant, before.fartStartSpeed + 1.5f);
  EXPECT_FLOAT_EQ(cloud.startSize.constantMin, before.fartSize.x + 0.1f);
  EXPECT_FLOAT_EQ(cloud.startSize.constantMax, before.fartSize.y + 0.2f);
  EXPECT_FLOAT_EQ(after.fartForce, before.fartForce);
  EXPECT_FLOAT_EQ(after.stopAddForceDuration, 0) << "one upgrade does not undo another";
}

TEST_F(PlayerMainTest, FeverTintsTheOutlineUntilTheNextLevel) {
  ASSERT_FALSE(player()._meshRenderers.empty());
  TouchFeverItem();
  Frames(10);
  const engine::Color black{0, 0, 0, 1};
  int tinted = 0;
  for (auto& mesh : player()._meshRenderers) {
    // Other materials of the character are skipped, as the two properties read below belong to the
    // outline shader.
    if (mesh->material().shaderName() != PlayerMain::outlineShaderName) continue;
    EXPECT_NE(mesh->material().GetColor("_OutlineColor"), black);
    EXPECT_FLOAT_EQ(mesh->material().GetFloat("_OutlineWidth"), player().outlineWidth);
    // Counted so that the test cannot pass when no mesh uses the outline shader.
    ++tinted;
  }
  EXPECT_GT(tinted, 0);

  // Fever outlasts its fart; only the next set-up of the character ends it.
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::Idle; }, 240), 0);
  EXPECT_EQ(player().TargetParameters(), player().FeverParameters());
  PlayerMain& p = player();
  // Passes the character its own two sets again, so the parameters are the same and only the
  // set-up itself can end the fever.
  p.SetParameters(*p.NormalParameters(), *p.FeverParameters(), nullptr, nullptr, {}, nullptr, levels().PlayerControl());
  EXPECT_EQ(p.TargetParameters(), p.NormalParameters());
  // The outline is read after one more frame, whereas the target parameters have already switched
  // back when SetParameters returns.
  Frames(1);
  for (auto& mesh : p._meshRenderers) {
    if (mesh->material().shaderName() != PlayerMain::outlineShaderName) continue;
    EXPECT_EQ(mesh->material().GetColor("_OutlineColor"), black);
    EXPECT_FLOAT_EQ(mesh->material().GetFloat("_OutlineWidth"), 1);
  }
}

}  // namespace
}  // namespace gametest

}  // namespace game
