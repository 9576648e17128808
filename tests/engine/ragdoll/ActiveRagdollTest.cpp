#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/physics/Joint.h"
#include "support/HumanoidFixture.h"

using namespace engine;

namespace {

class ActiveRagdollTest : public testsupport::HumanoidTest {
 protected:
  static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

  /// The largest gap between the two sides of any joint: a ragdoll that holds together keeps it small.
  static float WorstJointGap(ActiveRagdoll& ragdoll) {
    float worst = 0;
    for (auto& m : ragdoll.muscles) {
      ConfigurableJoint* j = m.joint.Get();
      if (!j || !j->connectedBody) continue;
      Vector3 own = j->transform().TransformPoint(j->anchor);
      Vector3 other = j->connectedBody->transform().TransformPoint(j->connectedAnchor);
      worst = std::max(worst, glm::length(own - other));
    }
    return worst;
  }
};

/// Writes the weights in every physics step, as the game's control schemes do.
class WeightWriter : public Behaviour {
 public:
  Ref<ActiveRagdoll> ragdoll;
  float pin = 1, muscle = 1;
  void FixedUpdate() override {
    ragdoll->pinWeight = pin;
    ragdoll->muscleWeight = muscle;
  }
};

TEST_F(ActiveRagdollTest, StandsAtFullPinAndMuscleWeight) {
  auto& ragdoll = SpawnHumanoid();
  Rigidbody& head = Body(ragdoll, "Head");
  Rigidbody& hips = Body(ragdoll, "Hips");
  Rigidbody& leftFoot = Body(ragdoll, "LeftFoot");
  const Vector3 headStart = head.position(), hipsStart = hips.position(), footStart = leftFoot.position();
  float worstHead = 0, worstHips = 0, worstFoot = 0, worstGap = 0;
  for (int frame = 0; frame < 300; ++frame) {  // 5 seconds
    Frames(1);
    worstHead = std::max(worstHead, glm::length(head.position() - headStart));
    worstHips = std::max(worstHips, glm::length(hips.position() - hipsStart));
    worstFoot = std::max(worstFoot, glm::length(leftFoot.position() - footStart));
    worstGap = std::max(worstGap, WorstJointGap(ragdoll));
  }
  EXPECT_LT(worstHead, 0.05f);
  EXPECT_LT(worstHips, 0.03f);
  EXPECT_LT(worstFoot, 0.03f);
  EXPECT_LT(worstGap, 0.02f);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ActiveRagdollTest, GoesLimpAndFallsAtPinZeroAndWeakMuscles) {
  auto& ragdoll = SpawnHumanoid();
  Seconds(0.5f);
  auto& writer = scene().CreateGameObject("Writer").AddComponent<WeightWriter>();
  writer.ragdoll = ragdoll;
  writer.pin = 0.0f;
  writer.muscle = 0.1f;
  Rigidbody& head = Body(ragdoll, "Head");
  float worstGap = 0;
  for (int frame = 0; frame < 240; ++frame) {  // 4 seconds
    Frames(1);
    worstGap = std::max(worstGap, WorstJointGap(ragdoll));
    ASSERT_TRUE(Finite(head.position()));
  }
  EXPECT_LT(head.position().y, 0.6f);  // down on the ground
  EXPECT_GT(head.position().y, 0.0f);  // and not through it
  EXPECT_LT(worstGap, 0.05f);          // the joints held through the fall
  // The drives are weak, not gone.
  auto* spine = ragdoll.FindMuscle("Spine");
  EXPECT_NEAR(spine->joint->slerpDrive.positionSpring, ragdoll.muscleSpring * 0.1f, 1e-3f);
}

TEST_F(ActiveRagdollTest, BackToFullWeightsItStandsAgainWhereItWas) {
  auto& ragdoll = SpawnHumanoid();
  Rigidbody& head = Body(ragdoll, "Head");
  const float standingHeadY = head.position().y;
  ragdoll.pinWeight = 0.0f;
  ragdoll.muscleWeight = 0.1f;
  Seconds(2.0f);
  EXPECT_LT(head.position().y, standingHeadY - 0.5f);
  ragdoll.pinWeight = 1.0f;
  ragdoll.muscleWeight = 1.0f;
  Seconds(3.0f);
  EXPECT_NEAR(head.position().y, standingHeadY, 0.05f);
}

TEST_F(ActiveRagdollTest, BodiesFollowAMovingAnimation) {
  // The same punch played on a ragdoll and, far away, on a bare skeleton whose
  // ragdoll is switched off: the ragdoll's fist stays on the bare fist's path.
  auto& puppet = SpawnHumanoid({0, 0, 0});
  auto& reference = SpawnHumanoid({20, 0, 0});
  reference.SetEnabled(false);
  AnimatorControllerData data;
  data.layers.resize(1);
  data.layers[0].states.push_back({"Hook", "RightHook", 1.0f});
  auto controller = AnimatorController::FromData(data, "test");
  for (ActiveRagdoll* r : {&puppet, &reference}) r->GetComponentInChildren<Animator>()->SetRuntimeAnimatorController(controller);

  Rigidbody& fist = Body(puppet, "RightHand");
  Transform* referenceFist = reference.FindMuscle("RightHand")->target.Get();
  const Vector3 apart{20, 0, 0};
  float worst = 0, total = 0, lowest = 10, highest = -10;
  Frames(6);  // settle into the first pose
  // The physics steps of a frame chase the pose the animation showed the frame before.
  Vector3 expected = referenceFist->position() - apart;
  const int frames = 120;
  for (int frame = 0; frame < frames; ++frame) {
    Frames(1);
    float error = glm::length(fist.position() - expected);
    worst = std::max(worst, error);
    total += error;
    lowest = std::min(lowest, fist.position().z);
    highest = std::max(highest, fist.position().z);
    expected = referenceFist->position() - apart;
  }
  EXPECT_GT(highest - lowest, 0.2f);  // the punch moved the fist
  EXPECT_LT(total / frames, 0.02f);
  EXPECT_LT(worst, 0.15f);  // at the punch's 9 m/s a step is 7.5 cm
}

TEST_F(ActiveRagdollTest, MappingWeightChoosesWhatTheSkeletonShows) {
  auto& ragdoll = SpawnHumanoid();
  Transform* headBone = ragdoll.FindMuscle("Head")->target.Get();
  Rigidbody& head = Body(ragdoll, "Head");
  const Vector3 animatedHead = headBone->position();
  ragdoll.pinWeight = 0.0f;
  ragdoll.muscleWeight = 0.1f;
  Seconds(2.0f);

  ragdoll.mappingWeight = 1.0f;
  Frames(1);
  Vector3 offset = headBone->position() - head.transform().position();
  EXPECT_LT(glm::length(offset), 1e-3f);  // bone on the fallen body

  ragdoll.mappingWeight = 0.0f;
  Frames(1);
  EXPECT_LT(glm::length(headBone->position() - animatedHead), 1e-3f);  // bone back in the animated pose

  ragdoll.mappingWeight = 0.5f;
  Frames(1);
  Vector3 halfway = (animatedHead + head.transform().position()) * 0.5f;
  EXPECT_LT(glm::length(headBone->position() - halfway), 0.05f);
}

TEST_F(ActiveRagdollTest, AngularPinningTurnsBodiesBackWithoutMuscles) {
  auto& pinned = SpawnHumanoid({-1, 0, 0});
  auto& loose = SpawnHumanoid({1, 0, 0});
  Frames(2);
  for (ActiveRagdoll* r : {&pinned, &loose}) {
    r->muscleWeight = 0.0f;
    Rigidbody& head = Body(*r, "Head");
    head.SetRotation(Math::AngleAxis(60, Math::Up) * head.rotation());
  }
  pinned.angularPinning = 1.0f;
  loose.angularPinning = 0.0f;
  const Quaternion upright = pinned.FindMuscle("Head")->target->rotation();
  Seconds(0.5f);
  EXPECT_LT(Math::Angle(Body(pinned, "Head").rotation(), upright), 5.0f);
  EXPECT_GT(Math::Angle(Body(loose, "Head").rotation(), upright), 20.0f);
}

TEST_F(ActiveRagdollTest, MusclesAreNamedAfterTheAnimatorsBones) {
  auto& ragdoll = SpawnHumanoid();
  auto* animator = ragdoll.GetComponentInChildren<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(ragdoll.muscles.size(), 16u);
  for (auto& m : ragdoll.muscles) {
    auto bone = ParseHumanBone(m.name);
    ASSERT_TRUE(bone.has_value()) << m.name;
    Transform* boneTransform = animator->GetBoneTransform(*bone);
    ASSERT_NE(boneTransform, nullptr) << m.name;
    EXPECT_EQ(boneTransform->name(), m.name);
    EXPECT_EQ(boneTransform, m.target.Get()) << m.name;
    ASSERT_TRUE(m.joint) << m.name;
    // Callers set mass and drag on the body of the joint's object.
    EXPECT_NE(m.joint->GetComponent<Rigidbody>(), nullptr) << m.name;
  }
}

TEST_F(ActiveRagdollTest, PerMuscleMultipliersScaleTheDrive) {
  auto& ragdoll = SpawnHumanoid();
  ragdoll.muscleWeight = 0.5f;
  ragdoll.FindMuscle("Head")->muscleWeight = 0.2f;
  Frames(1);
  EXPECT_NEAR(ragdoll.FindMuscle("Head")->joint->slerpDrive.positionSpring, ragdoll.muscleSpring * 0.1f, 1e-3f);
  EXPECT_NEAR(ragdoll.FindMuscle("Chest")->joint->slerpDrive.positionSpring, ragdoll.muscleSpring * 0.5f, 1e-3f);
  EXPECT_EQ(ragdoll.FindMuscle("Chest")->joint->rotationDriveMode, RotationDriveMode::Slerp);
}

TEST_F(ActiveRagdollTest, AMuscleWithoutItsPartsIsReportedAndSkipped) {
  auto& ragdoll = SpawnHumanoid();
  ActiveRagdoll::Muscle broken;
  broken.name = "Tail";
  ragdoll.muscles.push_back(broken);
  Frames(2);
  bool reported = false;
  for (auto& e : errors) reported |= e.find("Tail") != std::string::npos;
  EXPECT_TRUE(reported);
  // The others keep it standing.
  Rigidbody& head = Body(ragdoll, "Head");
  float y = head.position().y;
  Seconds(1.0f);
  EXPECT_NEAR(head.position().y, y, 0.05f);
}

TEST_F(ActiveRagdollTest, ShrunkSkeletonLeavesNoBrokenPoses) {
  // A character swallowed by a goal: its skeleton squashed flat while it goes limp.
  auto& ragdoll = SpawnHumanoid();
  ragdoll.pinWeight = 0.0f;
  ragdoll.muscleWeight = 0.1f;
  auto* animator = ragdoll.GetComponentInChildren<Animator>();
  animator->transform().SetLocalScale({0, 1, 0});
  Seconds(1.0f);
  for (auto& m : ragdoll.muscles) {
    EXPECT_TRUE(Finite(m.body()->position())) << m.name;
    EXPECT_TRUE(Finite(m.target->localPosition())) << m.name;
  }
}

TEST_F(ActiveRagdollTest, TwoHumanoidsStandSideBySide) {
  auto& a = SpawnHumanoid({-1, 0, 0});
  auto& b = SpawnHumanoid({1, 0, 0});
  Seconds(2.0f);
  EXPECT_NEAR(Body(a, "Head").position().x, -1.0f, 0.05f);
  EXPECT_NEAR(Body(b, "Head").position().x, 1.0f, 0.05f);
  EXPECT_GT(Body(a, "Head").position().y, 1.45f);
  EXPECT_GT(Body(b, "Head").position().y, 1.45f);
}

}  // namespace

namespace {

/// Drags one body down every physics step, as a floor it sank into or a fall
/// out of the field would; runs after the ragdoll's own step.
class Dragger : public Behaviour {
 public:
  Ref<Rigidbody> body;
  void FixedUpdate() override {
    if (body) body->SetVelocity({0, -60, 0});
  }
};

struct StretchCase {
  const char* name;
  float maxJointStretch;
  bool holds;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class HoldTogetherTest : public testsupport::HumanoidTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(HoldTogetherTest, ALimbDraggedAwayStaysOnTheBodyWithinTheStretch) {
  const StretchCase& c = GetParam();
  ActiveRagdoll& ragdoll = SpawnHumanoid({0, 20, 0});
  ragdoll.maxJointStretch = c.maxJointStretch;
  ragdoll.pinWeight = 0;
  ragdoll.muscleWeight = 0.1f;
  Frames(2);
  Rigidbody& foot = Body(ragdoll, "LeftFoot");
  Rigidbody& shin = Body(ragdoll, "LeftLowerLeg");
  float rest = glm::distance(foot.position(), shin.position());
  scene().CreateGameObject("Dragger").AddComponent<Dragger>().body = foot;
  float worst = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    worst = std::max(worst, glm::distance(foot.position(), shin.position()) - rest);
  }
  if (c.holds) {
    // The stretch, plus at most one step of the drag before the next step closes it.
    EXPECT_LT(worst, c.maxJointStretch + 60 * kStep + 0.05f);
  } else {
    EXPECT_GT(worst, 1.0f) << "without the hold the drag tears the foot off";
  }
}

INSTANTIATE_TEST_SUITE_P(Stretch, HoldTogetherTest,
                         ::testing::Values(StretchCase{"Held", 0.3f, true}, StretchCase{"Unheld", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
