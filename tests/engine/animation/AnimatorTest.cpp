/*
 * Drives an Animator on skeletons built in code and compares bone rotations, positions, state
 * times and logged messages with values worked out from the clips. The fixture gives each test its
 * own headless engine; Character builds the bones, Turn makes a clip with two keys and
 * ControllerOf wraps clips into a single layer. Time moves either through Frames, which runs the
 * whole engine at 60 frames per second, or through Advance on one animator. Turn starts at 0, so
 * an expected angle is usually the clip's full angle times the fraction played.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "support/HeadlessConfig.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorOverrideController;
using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using engine::Math::Euler;

// The result is in degrees. Comparing the angle between two rotations, rather than their
// components, lets the tests allow for rounding with a single small limit.
float AngleBetween(const Quaternion& a, const Quaternion& b) { return engine::Math::Angle(a, b); }

/// A headless engine with the animation system, a T-pose skeleton builder
/// and the warnings and errors logged meanwhile.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource root is shared by the whole process and Scratch changes it, so it is remembered
    // here and put back in TearDown.
    originalRoot_ = engine::Resources::Root();
    engine_ =
        std::make_unique<engine::Engine>(testsupport::HeadlessConfig("animation-tests", engine::LogLevel::Information));
    engine::InstallAnimation(*engine_);
    // Subscribed once the engine is up, so messages from its construction do not land in logged_,
    // whose exact size some tests check. The callback captures this, so it must be unsubscribed
    // before the fixture is gone.
    subscription_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      if (level >= engine::LogLevel::Warning) logged_.push_back(text);
    });
    // Several tests provoke warnings. They still reach logged_ but no longer clutter the test
    // output.
    engine::Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    engine::Log::SetStderrEnabled(true);
    engine::Log::Unsubscribe(subscription_);
    engine_.reset();
    engine::Resources::SetRoot(originalRoot_);
    // Loaded clips are shared through a cache. Without this, a Default clip from a scratch folder
    // could be handed to a later test that wants the shipped one of the same name.
    engine::AnimationClip::ClearCache();
    // The path stays empty in tests that did not call Scratch, and then there is nothing to
    // delete.
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
  }

  engine::Scene& scene() { return engine_->scene(); }

  // Places a new object relative to its parent, so the offsets in Character add up along the
  // chain: the hips stand at height 1, the spine at 1.1 and the chest at 1.3.
  Transform& Child(Transform& parent, const std::string& name, Vector3 local) {
    Transform& t = scene().CreateGameObject(name, &parent.gameObject()).transform();
    t.SetLocalPosition(local);
    return t;
  }

  /// A character in a T-pose facing +z, arms along x, every bone's rest
  /// rotation the identity; `names` renames bones.
  engine::GameObject& Character(std::map<HumanBodyBones, std::string> names = {}) {
    // A bone that `names` does not mention gets its standard humanoid name.
    auto name = [&](HumanBodyBones b) {
      auto it = names.find(b);
      return it != names.end() ? it->second : std::string(engine::HumanBoneName(b));
    };
    using B = HumanBodyBones;
    engine::GameObject& root = scene().CreateGameObject("Character");
    // The armature sits between the root and the hips without being a bone, so tests that look up
    // a transform by path begin with it.
    Transform& armature = Child(root.transform(), "Armature", {0, 0, 0});
    Transform& hips = Child(armature, name(B::Hips), {0, 1, 0});
    Transform& spine = Child(hips, name(B::Spine), {0, 0.1f, 0});
    Transform& chest = Child(spine, name(B::Chest), {0, 0.2f, 0});
    Transform& neck = Child(chest, name(B::Neck), {0, 0.25f, 0});
    Child(neck, name(B::Head), {0, 0.1f, 0});
    // The two sides differ only in the sign of x. Each arm runs from 0.2 at the upper arm through
    // 0.5 at the lower arm to 0.75 at the hand, all at one height.
    for (int side = 0; side < 2; ++side) {
      const float s = side == 0 ? -1.0f : 1.0f;  // left is -x
      const bool left = side == 0;
      Transform& upper = Child(chest, name(left ? B::LeftUpperArm : B::RightUpperArm), {0.2f * s, 0.2f, 0});
      Transform& lower = Child(upper, name(left ? B::LeftLowerArm : B::RightLowerArm), {0.3f * s, 0, 0});
      Child(lower, name(left ? B::LeftHand : B::RightHand), {0.25f * s, 0, 0});
      Transform& thigh = Child(hips, name(left ? B::LeftUpperLeg : B::RightUpperLeg), {0.1f * s, -0.05f, 0});
      Transform& shin = Child(thigh, name(left ? B::LeftLowerLeg : B::RightLowerLeg), {0, -0.45f, 0});
      Child(shin, name(left ? B::LeftFoot : B::RightFoot), {0, -0.45f, 0});
    }
    return root;
  }

  /// A controller with one layer whose states play the given clips.
  static std::shared_ptr<AnimatorController> ControllerOf(
      std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> states) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorController::Layer layer;
    // A state holds its own name, the name of its clip, the clip and a speed of 1. A null clip is
    // allowed, and the state's name then stands in for the clip's. The first state listed is the
    // one that plays at the start.
    for (auto& [name, clip] : states) layer.states.push_back({name, clip ? clip->name() : name, clip, 1.0f});
    c->layers().push_back(layer);
    return c;
  }

  /// A clip that turns one bone about x from 0 to `degrees` over `length` seconds.
  static std::shared_ptr<AnimationClip> Turn(const std::string& name, HumanBodyBones bone, float degrees, float length,
                                             bool loop) {
    // No length is set here: it follows from the last key. Only `bone` receives keys, so the clip
    // leaves the rest of the body unanimated. A 90 degree turn over one second stands at 45
    // degrees after half a second.
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(name);
    clip->SetLooping(loop);
    clip->AddRotationKey(bone, 0.0f, Euler(0, 0, 0));
    clip->AddRotationKey(bone, length, Euler(degrees, 0, 0));
    return clip;
  }

  // Runs whole engine frames, so animators are advanced by the installed animation system and not
  // by the test; 60 frames make one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60.0);
  }

  /// A scratch assets folder for files made by a test.
  std::filesystem::path Scratch() {
    scratch_ = testsupport::ProcessTempDir() / ("fartgame-animation-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_ / "Animations");
    // From here on clips load from this folder, so a test has to call Scratch before it loads the
    // files it wrote.
    engine::Resources::SetRoot(scratch_);
    return scratch_;
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::vector<std::string> logged_;
  std::uint64_t subscription_ = 0;
  std::filesystem::path originalRoot_, scratch_;
};

TEST_F(AnimatorTest, BonesAreFoundByTheirUsualNames) {
  using B = HumanBodyBones;
  // The names mix several conventions: a prefix with a colon, side marks such as _l, .L and .R, a
  // side in the middle of the name, and plain capitals. Two are easily confused: LeftArm is the
  // upper arm, but LeftLeg is the lower leg.
  const std::map<B, std::string> names = {
      {B::Hips, "mixamorig:Hips"},       {B::LeftUpperArm, "mixamorig:LeftArm"}, {B::LeftLowerArm, "forearm_l"},
      {B::LeftHand, "Hand.L"},           {B::RightUpperArm, "upper_arm.R"},      {B::RightLowerArm, "Bip01 R Forearm"},
      {B::LeftUpperLeg, "LeftUpLeg"},    {B::LeftLowerLeg, "mixamorig:LeftLeg"}, {B::RightUpperLeg, "thigh_r"},
      {B::RightLowerLeg, "calf_r"},      {B::Chest, "Spine1"},                   {B::Head, "HEAD"},
  };
  engine::GameObject& character = Character(names);
  Animator& animator = character.AddComponent<Animator>();
  // Goes through all the humanoid bones, so one matched to the wrong transform fails just as one
  // that is not found.
  for (int i = 0; i < engine::kHumanBoneCount; ++i) {
    const auto bone = static_cast<B>(i);
    Transform* t = animator.GetBoneTransform(bone);
    SCOPED_TRACE(engine::HumanBoneName(bone));
    switch (bone) {
      case B::UpperChest:
      case B::LeftShoulder:
      case B::RightShoulder:
      case B::LeftToes:
      case B::RightToes:
        EXPECT_EQ(t, nullptr);  // this skeleton has none
        break;
      default: {
        ASSERT_NE(t, nullptr);
        auto it = names.find(bone);
        EXPECT_EQ(t->gameObject().name(), it != names.end() ? it->second : engine::HumanBoneName(bone));
      }
    }
  }
  // The character counts as human although five of the bones are missing from its skeleton.
  EXPECT_TRUE(animator.isHuman());
  EXPECT_EQ(animator.GetBoneTransform(B::LastBone), nullptr);
}

TEST_F(AnimatorTest, AnExplicitBoneMapWinsOverNames) {
  engine::GameObject& character = Character();
  Transform& prop = Child(character.transform(), "HelmetHead", {0, 2, 0});
  Animator& animator = character.AddComponent<Animator>();
  // The skeleton has a bone named Head as well, so this entry competes with a match by name and
  // must win.
  animator.boneMap["Head"] = engine::Ref<Transform>(&prop);
  animator.boneMap["Tail"] = engine::Ref<Transform>(&prop);
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Head), &prop);
  // Bones the map leaves out are still found by name.
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Neck)->gameObject().name(), "Neck");
  ASSERT_EQ(logged_.size(), 1u);  // "Tail" is no humanoid bone
  EXPECT_NE(logged_[0].find("Tail"), std::string::npos);
}

TEST_F(AnimatorTest, AStatesNormalisedTimeAdvancesWithSpeed) {
  struct Case {
    float animatorSpeed, stateSpeed;
    int frames;
    float expected;
  };
  // The clip lasts 2 seconds; 60 frames are one second.
  const Case cases[] = {
      {1.0f, 1.0f, 60, 0.5f}, {0.5f, 1.0f, 60, 0.25f}, {2.0f, 0.5f, 60, 0.5f},
      {1.0f, 2.0f, 90, 1.5f},  // past the end: whole laps count
      {0.0f, 1.0f, 60, 0.0f},
  };
  // The expected time is the seconds played times both speeds, divided by the clip's 2 seconds.
  // The second case gives 1 x 0.5 x 1 / 2 = 0.25, and the fourth 1.5 x 1 x 2 / 2 = 1.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.animatorSpeed) + " x " + std::to_string(c.stateSpeed));
    engine::GameObject& character = Character();
    Animator& animator = character.AddComponent<Animator>();
    auto controller = ControllerOf({{"Run", Turn("Run", HumanBodyBones::Spine, 30, 2.0f, true)}});
    controller->layers()[0].states[0].speed = c.stateSpeed;
    animator.SetRuntimeAnimatorController(controller);
    animator.speed = c.animatorSpeed;
    Frames(c.frames);
    auto info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Run"));
    // A state answers to its bare name and to the name with its layer in front. ControllerOf does
    // not name its layer, so this is the default layer name.
    EXPECT_TRUE(info.IsName("Base Layer.Run"));
    EXPECT_FALSE(info.IsName("Walk"));
    EXPECT_NEAR(info.normalizedTime, c.expected, 1e-4f);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    // Removes this case's character, so the next case starts with an empty scene.
    scene().Clear();
  }
}

TEST_F(AnimatorTest, PlaySwitchesStatesAndStartsWhereItIsTold) {
  engine::GameObject& character = Character();
  Animator& animator = character.AddComponent<Animator>();
  animator.SetRuntimeAnimatorController(ControllerOf({{"Idle", Turn("Idle", HumanBodyBones::Spine, 10, 1.0f, true)},
                                                      {"Run", Turn("Run", HumanBodyBones::Spine, 40, 1.0f, true)}}));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));  // the default state
  // Moves Idle to its middle, so that the 0 expected after Play shows Run did not take over Idle's
  // time.
  animator.Advance(0.5f);
  animator.Play("Run", 0, 0.0f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Run"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  animator.Advance(0.25f);
  animator.Play("Run");  // already playing: keeps its time
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-6f);
  // An explicit time moves even a state that is already playing, unlike the call without one
  // above. A layer of -1 finds the state on layer 0 here.
  animator.Play("Run", -1, 0.5f);
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  // An unknown state leaves the current one playing and logs a single message that names it.
  animator.Play("Fly", 0, 0.0f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Run"));
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_NE(logged_[0].find("Fly"), std::string::npos);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(3).name, "");  // no such layer
}

TEST_F(AnimatorTest, BonesTakeTheirRestPoseTimesTheClipsInterpolatedKeys) {
  engine::GameObject& character = Character();
  Transform& spine = *character.transform().Find("Armature/Hips/Spine");
  // The turn is made before the Animator exists, so it is already in place whenever the rest pose
  // is taken.
  spine.SetLocalRotation(Euler(0, 30, 0));  // a rest pose that is not the identity
  Animator& animator = character.AddComponent<Animator>();
  auto once = Turn("Bow", HumanBodyBones::Spine, 90, 1.0f, false);
  once->AddPositionKey(HumanBodyBones::Hips, 0.0f, {0, 0, 0});
  once->AddPositionKey(HumanBodyBones::Hips, 1.0f, {0, -0.2f, 0});
  animator.SetRuntimeAnimatorController(ControllerOf({{"Bow", once}}));
  animator.Advance(0.5f);
  // The clip's rotation stands on the right of the product, so it turns the bone about the axes
  // the rest pose has given it. Swapping the factors would give a different rotation. Half of the
  // clip's second yields 45 of its 90 degrees.
  EXPECT_LT(AngleBetween(spine.localRotation(), Euler(0, 30, 0) * Euler(45, 0, 0)), 0.01f);
  // Position keys are offsets from the rest position: the hips rest at height 1, and half of -0.2
  // brings them to 0.9.
  EXPECT_NEAR(animator.GetBoneTransform(HumanBodyBones::Hips)->localPosition().y, 0.9f, 1e-5f);
  animator.Advance(2.0f);  // a clip that does not loop holds its last key
  EXPECT_LT(AngleBetween(spine.localRotation(), Euler(0, 30, 0) * Euler(90, 0, 0)), 0.01f);
  // Bones the clip does not animate hold their rest pose.
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Head)->localRotation(), Quaternion(1, 0, 0, 0));
}

TEST_F(AnimatorTest, ALoopingClipRunsFromItsLastKeyBackToItsFirst) {
  auto clip = std::make_shared<AnimationClip>();
  clip->SetLooping(true);
  clip->AddRotationKey(HumanBodyBones::Head, 0.0f, Euler(0, 0, 0));
  clip->AddRotationKey(HumanBodyBones::Head, 0.5f, Euler(0, 90, 0));
  // The length reaches half a second past the last key, and that stretch is where the loop closes.
  clip->SetLength(1.0f);
  EXPECT_LT(AngleBetween(clip->SampleRotation(HumanBodyBones::Head, 0.25f), Euler(0, 45, 0)), 0.01f);
  // 0.75 lies halfway between the last key at 0.5 and the first key coming round again at 1.0, so
  // the head is halfway back from 90 degrees to 0.
  EXPECT_LT(AngleBetween(clip->SampleRotation(HumanBodyBones::Head, 0.75f), Euler(0, 45, 0)), 0.01f);
  // Two whole laps and a quarter, which must match the sample at 0.25.
  EXPECT_LT(AngleBetween(clip->SampleRotation(HumanBodyBones::Head, 2.25f), Euler(0, 45, 0)), 0.01f);
  EXPECT_LT(AngleBetween(clip->SampleRotation(HumanBodyBones::Head, 1.0f), Euler(0, 0, 0)), 0.01f);
}

TEST_F(AnimatorTest, TheOverrideControllerSwapsTheDefaultClip) {
  engine::GameObject& character = Character();
  Transform& spine = *character.transform().Find("Armature/Hips/Spine");
  Animator& animator = character.AddComponent<Animator>();
  auto own = Turn("Default", HumanBodyBones::Spine, 20, 1.0f, true);
  auto kiss = Turn("Kiss", HumanBodyBones::Spine, 80, 1.0f, true);
  animator.SetRuntimeAnimatorController(ControllerOf({{"Default", own}}));
  animator.Advance(0.5f);
  EXPECT_LT(AngleBetween(spine.localRotation(), Euler(10, 0, 0)), 0.01f);

  auto over = std::make_shared<AnimatorOverrideController>(animator.runtimeAnimatorController());
  over->SetOverride("Default", kiss);
  animator.SetRuntimeAnimatorController(over);
  // The explicit 0 restarts the state after the controller is swapped, so half a second is again
  // half a clip: 40 of the 80 degrees in Kiss.
  animator.Play("Default", 0, 0.0f);
  animator.Advance(0.5f);
  EXPECT_LT(AngleBetween(spine.localRotation(), Euler(40, 0, 0)), 0.01f);
  // The swap replaces the clip but not the state, which keeps its name.
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Default"));

  // A new override over that one starts from its overrides; clearing the
  // swap gives the state its own clip back.
  auto again = std::make_shared<AnimatorOverrideController>(animator.runtimeAnimatorController());
  EXPECT_EQ(again->GetOverride("Default"), kiss);
  // A null clip removes the swap, and true says that the state was found. The same call for Walk,
  // a state this controller lacks, returns false below.
  EXPECT_TRUE(again->OverrideStateClip("Default", nullptr));
  animator.SetRuntimeAnimatorController(again);
  animator.Play("Default", 0, 0.0f);
  animator.Advance(0.5f);
  // Back at half of the 20 degrees in the state's own clip.
  EXPECT_LT(AngleBetween(spine.localRotation(), Euler(10, 0, 0)), 0.01f);
  EXPECT_FALSE(again->OverrideStateClip("Walk", kiss));
}

TEST_F(AnimatorTest, WithoutWritingTransformsThePoseIsOnlyComputed) {
  engine::GameObject& character = Character();
  Transform& spine = *character.transform().Find("Armature/Hips/Spine");
  Animator& animator = character.AddComponent<Animator>();
  animator.writeTransforms = false;
  animator.SetRuntimeAnimatorController(ControllerOf({{"Bow", Turn("Bow", HumanBodyBones::Spine, 60, 1.0f, false)}}));
  // Half of the 60 degree bow shows up in the animator's pose, while the spine's transform must
  // stay at its rest rotation.
  animator.Advance(0.5f);
  EXPECT_EQ(spine.localRotation(), Quaternion(1, 0, 0, 0));
  EXPECT_LT(AngleBetween(animator.pose().rotation(HumanBodyBones::Spine), Euler(30, 0, 0)), 0.01f);
  EXPECT_TRUE(animator.pose().has(HumanBodyBones::Spine));
  // Neither the skeleton nor the clip has an upper chest, so the pose does not cover it.
  EXPECT_FALSE(animator.pose().has(HumanBodyBones::UpperChest));
  engine::HumanPose sampled;
  animator.SamplePose(sampled);  // neither advances nor writes
  // Sampled at an unchanged time, the pose must come out identical, hence the comparison without a
  // tolerance.
  EXPECT_EQ(sampled.rotation(HumanBodyBones::Spine), animator.pose().rotation(HumanBodyBones::Spine));
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  EXPECT_EQ(spine.localRotation(), Quaternion(1, 0, 0, 0));
}

TEST_F(AnimatorTest, ALayerAboveBlendsInOnlyTheBonesItAnimates) {
  engine::GameObject& character = Character();
  Animator& animator = character.AddComponent<Animator>();
  auto controller = ControllerOf({{"Bow", Turn("Bow", HumanBodyBones::Spine, 40, 1.0f, false)}});
  AnimatorController::Layer upper;
  upper.name = "Look";
  // At this weight the head goes halfway from the layer below, where it rests, to the 60 degrees
  // of Nod, which gives 30. Nod has no keys for the spine, so the spine keeps the full 40 degrees
  // of Bow.
  upper.weight = 0.5f;
  upper.states.push_back({"Nod", "Nod", Turn("Nod", HumanBodyBones::Head, 60, 1.0f, false), 1.0f});
  controller->layers().push_back(upper);
  animator.SetRuntimeAnimatorController(controller);
  EXPECT_EQ(animator.layerCount(), 2);
  // One second reaches the end of both clips. Neither loops, so both hold their full angle instead
  // of starting over.
  animator.Advance(1.0f);
  EXPECT_LT(AngleBetween(animator.GetBoneTransform(HumanBodyBones::Head)->localRotation(), Euler(30, 0, 0)), 0.01f);
  EXPECT_LT(AngleBetween(animator.GetBoneTransform(HumanBodyBones::Spine)->localRotation(), Euler(40, 0, 0)), 0.01f);
  animator.SetLayerWeight(1, 0.0f);
  // A step of no time computes the pose again with the new weight and leaves both clips where they
  // are.
  animator.Advance(0.0f);
  EXPECT_LT(AngleBetween(animator.GetBoneTransform(HumanBodyBones::Head)->localRotation(), Quaternion(1, 0, 0, 0)), 0.01f);
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsPoseAndTime) {
  engine::GameObject& character = Character();
  Animator& animator = character.AddComponent<Animator>();
  animator.SetRuntimeAnimatorController(ControllerOf({{"Run", Turn("Run", HumanBodyBones::Spine, 30, 1.0f, true)}}));
  // Half a second takes the spine away from its rest pose, so a reset on disabling would be
  // noticed.
  Frames(30);
  const float before = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
  const Quaternion pose = animator.GetBoneTransform(HumanBodyBones::Spine)->localRotation();
  animator.SetEnabled(false);
  Frames(30);
  // Compared exactly: a disabled animator must not move its time by even a rounding error.
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, before);
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Spine)->localRotation(), pose);
  animator.SetEnabled(true);
  Frames(6);
  // Six frames are 0.1 seconds of a clip one second long. The 30 frames spent disabled must not be
  // made up for.
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, before + 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, WithoutAControllerNothingPlays) {
  engine::GameObject& character = Character();
  Animator& animator = character.AddComponent<Animator>();
  EXPECT_FALSE(animator.hasController());
  // With no controller, advancing changes nothing, and the queries answer with an empty state name
  // and no layers.
  animator.Advance(1.0f);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "");
  EXPECT_EQ(animator.layerCount(), 0);
}

TEST_F(AnimatorTest, TheShippedClipsLoadAndPoseACharacter) {
  // These clips come from the real assets folder, which is why this test does not call Scratch.
  for (const char* name : {"Default", "Idle", "PanicRun", "RightHook", "Kiss"}) {
    SCOPED_TRACE(name);
    auto clip = AnimationClip::Load(std::string("Animations/") + name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), name);
    EXPECT_TRUE(clip->isLooping());
    EXPECT_GT(clip->length(), 0.0f);
    EXPECT_TRUE(clip->HasRotation(HumanBodyBones::LeftUpperArm));
  }
  // The text after << is evaluated only when the check fails, and then logged_ has a first entry.
  EXPECT_TRUE(logged_.empty()) << logged_.front();
  EXPECT_GE(AnimationClip::LoadAll().size(), 5u);
  // Compares pointers: loading the same path twice must return one shared clip, not two equal
  // ones.
  EXPECT_EQ(AnimationClip::Load("Animations/Idle"), AnimationClip::Load("Animations/Idle"));  // shared

  // The standing pose brings the T-pose's arms down to the sides.
  engine::GameObject& character = Character();
  Animator& animator = character.AddComponent<Animator>();
  // Here the controller is described as data: a layer of weight 1 with one state that gives its
  // clip by name, and the animator finds the clip itself.
  animator.controller.layers.push_back({"Base Layer", 1.0f, "", {{"Default", "Default", 1.0f}}});
  animator.Advance(0.1f);
  for (HumanBodyBones hand : {HumanBodyBones::LeftHand, HumanBodyBones::RightHand}) {
    const Vector3 handPos = animator.GetBoneTransform(hand)->position();
    const Vector3 shoulder = animator.GetBoneTransform(hand == HumanBodyBones::LeftHand ? HumanBodyBones::LeftUpperArm
                                                                                       : HumanBodyBones::RightUpperArm)
                                 ->position();
    // In the T-pose the hand and the upper arm are at the same height. The arm is 0.55 long, so a
    // drop of more than 0.4 is reached only when it hangs steeply.
    EXPECT_LT(handPos.y, shoulder.y - 0.4f);
  }
  // A run moves the legs apart over a cycle.
  auto run = AnimationClip::Load("Animations/PanicRun");
  // The angle between two moments of the cycle is compared, so the check does not depend on how
  // the leg is held at the start.
  EXPECT_GT(AngleBetween(run->SampleRotation(HumanBodyBones::LeftUpperLeg, 0.0f),
                         run->SampleRotation(HumanBodyBones::LeftUpperLeg, 0.3f)),
            45.0f);
}

TEST_F(AnimatorTest, BadClipFilesAreLoggedAndWhatIsValidIsKept) {
  auto root = Scratch();
  // The text breaks off in the middle of the object, so it cannot be parsed at all.
  WriteFile(root / "Animations" / "Broken.json", "{ \"loop\": true, ");
  // This one parses, but it has an unknown field, a bone no humanoid has, a key at a negative
  // time, and head keys out of time order. What remains usable is the head's keys at 0 and 1.
  WriteFile(root / "Animations" / "Odd.json", R"({"loop": true, "lenght": 2,
    "bones": {"Tail": {"rotation": [{"time": 0, "rotation": {"x": 10}}]},
              "Head": {"rotation": [{"time": 1, "rotation": {"x": 0, "y": 90, "z": 0}},
                                    {"time": -1, "rotation": {"x": 5}},
                                    {"time": 0, "rotation": {"x": 0, "y": 0, "z": 0}}]}}})");
  EXPECT_EQ(AnimationClip::Load("Animations/Broken"), nullptr);
  EXPECT_EQ(AnimationClip::Load("Animations/Missing"), nullptr);
  auto odd = AnimationClip::Load("Animations/Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->name(), "Odd");
  EXPECT_FLOAT_EQ(odd->length(), 1.0f);  // the misspelt length is not read; the last key sets it
  // Halfway between 0 and 90 degrees. This holds only if the keys are put in time order and the
  // one at -1 is left out.
  EXPECT_LT(AngleBetween(odd->SampleRotation(HumanBodyBones::Head, 0.5f), Euler(0, 45, 0)), 0.01f);
  // Searches the logged lines for a word, so the checks do not depend on the full wording or the
  // order of the messages.
  auto mentions = [&](const std::string& word) {
    for (auto& line : logged_) {
      if (line.find(word) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(mentions("Broken"));
  EXPECT_TRUE(mentions("Missing"));
  EXPECT_TRUE(mentions("lenght"));
  EXPECT_TRUE(mentions("Tail"));
  EXPECT_TRUE(mentions("negative"));
}

TEST_F(AnimatorTest, AnAnimatorComesFromATemplateWithItsControllerAndBoneMap) {
  auto root = Scratch();
  // With a single key the head holds 30 degrees at any time.
  WriteFile(root / "Animations" / "Default.json",
            R"({"loop": true, "bones": {"Head": {"rotation": [{"time": 0, "rotation": {"x": 30, "y": 0, "z": 0}}]}}})");
  // The bone map gives a path that starts below the animator's own object. Clips are named without
  // their folder, and no file exists for Nope.
  const engine::Json node = engine::Json::parse(R"({
    "name": "Dummy",
    "components": [{"type": "Animator", "speed": 0.5,
      "controller": {"layers": [{"states": [{"name": "Default", "clip": "Default"}, {"name": "Ghost", "clip": "Nope"}]}]},
      "boneMap": {"Head": "Hips/Skull"}}],
    "children": [{"name": "Hips", "children": [{"name": "Skull"}]}]})");
  auto result = engine::InstantiateJson(scene(), node, "Dummy.json");
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  Animator* animator = result.root->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->gameObject().name(), "Skull");
  ASSERT_TRUE(animator->hasController());
  Frames(60);
  // One second at speed 0.5 makes half a lap, so a clip whose single key is at 0 counts as one
  // second long.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
  EXPECT_LT(AngleBetween(animator->GetBoneTransform(HumanBodyBones::Head)->localRotation(), Euler(30, 0, 0)), 0.01f);
  // The state whose clip is missing was reported and plays the rest pose.
  bool reported = false;
  // Both names must appear in the same line, so that the message ties the state to the clip it
  // lacks.
  for (auto& line : logged_) reported = reported || (line.find("Ghost") != std::string::npos && line.find("Nope") != std::string::npos);
  EXPECT_TRUE(reported);
  animator->Play("Ghost", 0, 0.0f);
  Frames(1);
  // The 30 degrees that Default gave the head must be gone after one frame, so a state without a
  // clip returns bones to rest instead of leaving them where they were.
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->localRotation(), Quaternion(1, 0, 0, 0));
}

}  // namespace
