/*
 * Checks how the brain picks one virtual camera and drives the real camera from it. Tests create
 * virtual cameras with MakeCamera, change priorities, activation or targets, run frames, and then
 * read the result from the brain's own transform and outputState(). A frame lasts a sixtieth of a
 * second, so with the one-second blend set in SetUp sixty frames complete a change. Many tests run
 * a frame after the first camera, because that one is cut to and only later changes blend.
 */
#include <gtest/gtest.h>

#include "engine/camera/CameraFixture.h"
#include "engine/core/Template.h"

using namespace engine;

namespace {

class CameraBrainTest : public cameratest::CameraTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since brain is used on the next line.
    CameraTest::SetUp();
    brain->defaultBlendTime = 1.0f;
  }

  // Makes a virtual camera on a game object of its own. The scene owns both, so the returned
  // reference is good only while that object exists.
  VirtualCamera& MakeCamera(const std::string& name, Vector3 position, float fov, int priority = 10) {
    GameObject& go = scene().CreateGameObject(name);
    go.transform().SetPosition(position);
    auto& vc = go.AddComponent<VirtualCamera>();
    vc.lens.fieldOfView = fov;
    vc.priority = priority;
    return vc;
  }

  Vector3 CameraPosition() const { return brain->transform().position(); }
};

TEST_F(CameraBrainTest, HighestPriorityWinsTiesGoToTheLastActivated) {
  auto& low = MakeCamera("Low", {0, 0, -10}, 60, 5);
  auto& high = MakeCamera("High", {1, 0, -10}, 60, 20);
  auto& tie = MakeCamera("Tie", {2, 0, -10}, 60, 20);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), &tie);  // same priority as High, activated later

  // Switching the object off and on makes High the last activated, so it now wins the tie at
  // priority 20.
  high.gameObject().SetActive(false);
  high.gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), &high);

  high.SetEnabled(false);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), &tie);

  tie.gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), &low);

  // Priority is read while running and outranks recency: High is activated last, but 30 beats its
  // 20.
  low.priority = 30;
  high.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), &low);
}

TEST_F(CameraBrainTest, FirstCameraIsACutLaterChangesBlendOverTheDefaultBlendTime) {
  auto& a = MakeCamera("A", {0, 0, -10}, 40);
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CameraPosition(), Vector3(0, 0, -10));
  EXPECT_EQ(brain->outputState().lens.fieldOfView, 40.0f);

  auto& b = MakeCamera("B", {10, 4, -10}, 80, 20);
  // A linear blend would be at 2.5 of the 10 units after 15 of 60 frames; easing in keeps the
  // camera below that.
  Frames(15);  // a quarter of the blend: eased in, behind a linear blend
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
  EXPECT_GT(CameraPosition().x, 0.5f);
  EXPECT_LT(CameraPosition().x, 2.5f);

  Frames(15);  // halfway
  EXPECT_TRUE(brain->IsBlending());
  // Halfway, position and lens are both at the middle: x 5 of 10, y 2 of 4 and a field of view of
  // 60 between 40 and 80.
  EXPECT_NEAR(CameraPosition().x, 5.0f, 0.1f);
  EXPECT_NEAR(CameraPosition().y, 2.0f, 0.05f);
  EXPECT_NEAR(brain->outputState().lens.fieldOfView, 60.0f, 0.5f);
  EXPECT_EQ(camera->fieldOfView, brain->outputState().lens.fieldOfView);

  // This makes 59 frames, the last one still inside the blend; the sixtieth ends it.
  Frames(29);
  EXPECT_TRUE(brain->IsBlending());
  Frames(1);  // one second after the change
  EXPECT_FALSE(brain->IsBlending());
  // Exact equality is intended: a finished blend must land on the camera's own position, with no
  // rounding left over.
  EXPECT_EQ(CameraPosition(), Vector3(10, 4, -10));
  EXPECT_EQ(camera->fieldOfView, 80.0f);
  (void)a;
}

TEST_F(CameraBrainTest, BlendTimeIsSettableAndZeroCuts) {
  MakeCamera("A", {0, 0, -10}, 60);
  Frames(1);
  brain->defaultBlendTime = 0.5f;
  MakeCamera("B", {10, 0, -10}, 60, 20);
  // Half a second is 30 frames, so 15 of them reach the middle.
  Frames(15);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(CameraPosition().x, 5.0f, 0.1f);
  Frames(15);
  EXPECT_FALSE(brain->IsBlending());

  brain->defaultBlendTime = 0.0f;
  MakeCamera("C", {-10, 0, -10}, 60, 30);
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CameraPosition(), Vector3(-10, 0, -10));
}

TEST_F(CameraBrainTest, SwitchingByActivationBlendsFromTheStoppedCamera) {
  // How a level hand-over switches: the old camera off, the new one on, in one frame.
  auto& before = MakeCamera("Before", {0, 0, -10}, 60);
  Frames(1);
  auto& next = MakeCamera("Next", {0, -20, -10}, 60);
  next.gameObject().SetActive(false);
  // Lets a frame pass with Next switched off, so that Before is still the live camera when the
  // switch happens.
  Frames(1);
  before.gameObject().SetActive(false);
  next.gameObject().SetActive(true);
  Frames(30);
  EXPECT_TRUE(brain->IsBlending());
  // Before is inactive by now, yet its view still serves as the start of the blend: halfway from 0
  // to -20 is -10.
  EXPECT_NEAR(CameraPosition().y, -10.0f, 0.2f);
  Frames(30);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CameraPosition(), Vector3(0, -20, -10));
}

TEST_F(CameraBrainTest, ChangeDuringABlendStartsFromTheCurrentView) {
  MakeCamera("A", {0, 0, -10}, 60);
  Frames(1);
  auto& b = MakeCamera("B", {10, 0, -10}, 60, 20);
  Frames(30);
  // About 5, the middle of the blend from A to B. The way back must start here and not at B's
  // position of 10.
  float reached = CameraPosition().x;
  b.gameObject().SetActive(false);  // back to A, mid-blend
  Frames(1);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(CameraPosition().x, reached, 0.05f);  // no jump
  // With the frame above this makes 61, enough for a full new blend.
  Frames(60);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CameraPosition(), Vector3(0, 0, -10));
}

TEST_F(CameraBrainTest, FollowKeepsTheOffsetRigidlyOrDamped) {
  GameObject& target = scene().CreateGameObject("Target");
  auto& rigid = MakeCamera("Rigid", {0, 0, 0}, 60);
  rigid.follow = target.transform();
  rigid.followOffset = {0, 2, -10};
  rigid.damping = Vector3(0.0f);
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vector3(0, 2, -10));  // snaps when it goes live
  target.transform().SetPosition({3, 0, 0});
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vector3(3, 2, -10));
  // Following moves the virtual camera's own transform, not just the real camera.
  EXPECT_EQ(rigid.transform().position(), Vector3(3, 2, -10));

  // With damping the camera covers the jump from 3 to 13 gradually. After three frames it must
  // have started but not arrived; after 30 frames, the 0.5 s given here, it must be within 0.15 of
  // the goal.
  rigid.damping = {0.5f, 0.5f, 0.5f};
  target.transform().SetPosition({13, 0, 0});
  Frames(3);
  EXPECT_GT(CameraPosition().x, 3.5f);
  EXPECT_LT(CameraPosition().x, 11.0f);  // still catching up
  Frames(27);                              // half a second in all
  EXPECT_NEAR(CameraPosition().x, 13.0f, 0.15f);
}

TEST_F(CameraBrainTest, LookAtAimsTheCamera) {
  GameObject& target = scene().CreateGameObject("Target");
  target.transform().SetPosition({10, 0, 0});
  auto& vc = MakeCamera("Aim", {0, 0, 0}, 60);
  vc.lookAt = target.transform();
  Frames(1);
  // The target lies along +x from the camera, so the aimed forward vector must be (1, 0, 0).
  Vector3 forward = brain->transform().forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
}

// Moves its target one unit along x in each LateUpdate. The target must be set before the first
// frame, since it is used unchecked.
class LateMover : public Behaviour {
 public:
  Ref<Transform> target;
  void LateUpdate() override { target->SetPosition(target->position() + Vector3(1, 0, 0)); }
};

TEST_F(CameraBrainTest, BrainSeesWhatMovedInLateUpdateOfTheSameFrame) {
  GameObject& target = scene().CreateGameObject("Target");
  auto& vc = MakeCamera("Follow", {0, 0, 0}, 60);
  vc.follow = target.transform();
  vc.damping = Vector3(0.0f);
  vc.followOffset = {0, 0, -10};
  // Created after the brain, so its LateUpdate runs after the brain's slot.
  scene().CreateGameObject("Mover").AddComponent<LateMover>().target = target.transform();
  Frames(3);
  // Three frames move the target to 3. A brain that read it before the mover ran would lag one
  // frame behind, at 2.
  EXPECT_EQ(CameraPosition().x, 3.0f);
}

TEST_F(CameraBrainTest, NoActiveCameraLeavesTheRealCameraWhereItIs) {
  auto& vc = MakeCamera("Only", {4, 0, -10}, 60);
  Frames(1);
  // The view must stay where the last camera left it and not return to some default.
  vc.gameObject().SetActive(false);
  Frames(5);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(CameraPosition(), Vector3(4, 0, -10));
}

TEST_F(CameraBrainTest, FindsTheBrainOnTheMainCamera) {
  EXPECT_EQ(CameraBrain::FindOnMainCamera(), brain);
  // Another camera tagged as the main one, without a brain.
  GameObject& other = scene().CreateGameObject("Other");
  other.AddComponent<Camera>();
  // The tag is taken from the first camera before the other gets it, so just one camera is the
  // main one. The brain still exists, but the lookup must not find it on an untagged camera.
  brain->gameObject().SetTag("Untagged");
  other.SetTag("MainCamera");
  EXPECT_EQ(CameraBrain::FindOnMainCamera(), nullptr);
}

TEST_F(CameraBrainTest, VirtualCameraFromATemplateFollowsItsPath) {
  // The follow path names a sibling of the camera's object, so it has to resolve within the
  // template and not among the camera's own children. Zero damping makes the result exact: (2, 1,
  // 0) plus the offset (0, 0, -20).
  Json node = Json::parse(R"({
    "name": "Level",
    "children": [
      {"name": "Respawn", "position": {"x": 2, "y": 1, "z": 0}},
      {"name": "Camera", "components": [{"type": "VirtualCamera", "priority": 15, "follow": "Respawn",
        "lens": {"fieldOfView": 35}, "followOffset": {"x": 0, "y": 0, "z": -20}, "damping": {"x": 0, "y": 0, "z": 0}}]}
    ]
  })");
  auto result = InstantiateJson(scene(), node, "Level.json");
  // The message is evaluated only if the assertion fails, so front() is never called on an empty
  // list.
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  Frames(1);
  ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(brain->ActiveVirtualCamera()->priority, 15);
  EXPECT_EQ(CameraPosition(), Vector3(2, 1, -20));
  EXPECT_EQ(brain->outputState().lens.fieldOfView, 35.0f);
}

}  // namespace
