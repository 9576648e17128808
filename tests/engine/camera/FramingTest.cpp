/*
 * Steps an engine scene frame by frame and measures where a followed target lands in the picture
 * and how far the view reaches over a stage of box colliders. A typical test builds a stage, may
 * reserve a strip at the bottom of the picture, places the target and runs frames so that the
 * damped camera settles. Measuring goes both ways: TargetViewport turns the target's world
 * position into picture fractions, and AtStageDepth turns picture corners back into world points
 * at z = 0. MakeStage records the bounds the view is compared with and sets the confiner, so it
 * has to run before either is used. The last test drops the target and checks switches between two
 * cameras instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/CameraFixture.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {

// Both constants are fractions of the picture, with y counted from the bottom. Together they put
// the lowest place allowed for the target at 0.09 + 0.05 = 0.14.
constexpr float kBanner = 0.09f;
constexpr float kMargin = 0.05f;

// A portrait camera following a target inside a box of walls, as a level frames its player.
class FramingTest : public cameratest::CameraTest {
 protected:
  void SetUp() override {
    // The base SetUp has to come first: it creates the main camera and the brain through which the
    // view is read.
    CameraTest::SetUp();
    target = &scene().CreateGameObject("Target").transform();
    GameObject& go = scene().CreateGameObject("Follow");
    vc = &go.AddComponent<VirtualCamera>();
    vc->lens.fieldOfView = 60;
    vc->follow = *target;
    // The camera keeps 17 units in front of the plane z = 0 in which the target moves.
    vc->followOffset = {0, 2, -17};
    vc->damping = {0.4f, 0.5f, 0.5f};
  }

  // Walls of a stage: ground on top of y = 0, sides at x = ±width/2, a roof at `height`.
  void MakeStage(float width, float height) {
    GameObject& stage = scene().CreateGameObject("Stage");
    auto wall = [&](const char* name, Vector3 position, Vector3 size) {
      GameObject& w = scene().CreateGameObject(name);
      // The walls hang under the stage because the confiner is the stage's transform, and the view
      // is bounded by the colliders beneath it.
      w.transform().SetParent(&stage.transform());
      w.transform().SetPosition(position);
      w.transform().SetLocalScale(size);
      w.AddComponent<BoxCollider>();
    };
    wall("Ground", {0, -0.5f, 0}, {width, 1, 6});
    wall("Roof", {0, height + 0.5f, 0}, {width, 1, 6});
    // Walls are 1 thick, so a centre lies half a unit outside the inner face. With width 24 the
    // left wall is centred at -12.5 and spans -13 to -12.
    wall("Left", {-width / 2 - 0.5f, height / 2, 0}, {1, height, 6});
    wall("Right", {width / 2 + 0.5f, height / 2, 0}, {1, height, 6});
    // The bounds are the outer faces of the walls: width 24 and height 60 give (-13, -1) to (13,
    // 61). The view may therefore show the walls but nothing past them.
    stageMin = {-width / 2 - 1, -1};
    stageMax = {width / 2 + 1, height + 1};
    vc->confiner = stage.transform();
  }

  // Only the lower corner of the safe area is set; the upper one keeps its default.
  void FrameAboveTheBanner() {
    vc->safeAreaMin = {0, kBanner};
    vc->targetMargin = kMargin;
  }

  // One frame of a fast flight up and to the right (about 100 units a second), up to the top right corner.
  void FlyOneFrame() {
    Vector3 p = target->position();
    // The limits lie one unit inside the right wall and the roof of the 24 by 60 stage. From (-10,
    // 1) x arrives after 42 steps and y after 37, so a run of 90 frames ends with the target at
    // rest.
    target->SetPosition({std::min(p.x + 0.5f, 11.0f), std::min(p.y + 1.6f, 59.0f), 0});
  }

  Vector3 TargetViewport() const {
    return camera->ScreenToViewportPoint(camera->WorldToScreenPoint(target->position()));
  }
  // The world point at a viewport position, at the stage's depth (z = 0).
  Vector3 AtStageDepth(float u, float v) const {
    // The third component is the distance from the camera to the plane z = 0, for example 17 with
    // the camera at z = -17. This relies on the camera looking straight along z.
    return camera->ViewportToWorldPoint({u, v, -camera->transform().position().z});
  }

  Transform* target = nullptr;
  VirtualCamera* vc = nullptr;
  Vector2 stageMin{0.0f}, stageMax{0.0f};
};

TEST_F(FramingTest, AFlightToTheTopOfATallStageKeepsTheTargetAboveTheBannerAndTheViewInTheStage) {
  MakeStage(24, 60);
  FrameAboveTheBanner();
  target->SetPosition({-10, 1, 0});
  Frames(1);
  // Each starts at the opposite end of the range, so the first frame replaces both.
  float lowest = 1, highest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    FlyOneFrame();
    Frames(1);
    Vector3 seen = TargetViewport();
    lowest = std::min(lowest, seen.y);
    highest = std::max(highest, seen.y);
    ASSERT_GE(seen.x, kMargin - 1e-3f) << "frame " << frame;
    ASSERT_LE(seen.x, 1 - kMargin + 1e-3f) << "frame " << frame;
    // The target is held between 0.14 and 0.95 in height, with 1e-3 for rounding. The check runs
    // on each frame, so a camera lagging behind during the flight fails too.
    ASSERT_GE(seen.y, kBanner + kMargin - 1e-3f) << "frame " << frame;
    ASSERT_LE(seen.y, 1 - kMargin + 1e-3f) << "frame " << frame;
    // The lower corner is taken at the banner's top edge, so the strip behind the banner may reach
    // below the ground.
    Vector3 low = AtStageDepth(0, kBanner), high = AtStageDepth(1, 1);
    ASSERT_GE(low.x, stageMin.x - 1e-3f) << "frame " << frame;
    ASSERT_GE(low.y, stageMin.y - 1e-3f) << "frame " << frame;
    ASSERT_LE(high.x, stageMax.x + 1e-3f) << "frame " << frame;
    ASSERT_LE(high.y, stageMax.y + 1e-3f) << "frame " << frame;
  }
  // These two show that the flight really came near both ends of the allowed range, without which
  // the checks in the loop would prove little.
  EXPECT_GT(highest, 0.8f) << "the flight reached the edge the camera holds it at";
  EXPECT_LT(lowest, 0.3f);
  // At rest in the top corner the view rests against the roof and the right wall.
  Frames(120);
  EXPECT_NEAR(AtStageDepth(1, 1).y, stageMax.y, 1e-2f);
  EXPECT_NEAR(AtStageDepth(1, 1).x, stageMax.x, 1e-2f);
}

TEST_F(FramingTest, AStageSmallerThanTheViewIsCentredAcrossAndShownFromTheGroundUp) {
  MakeStage(6, 4);
  FrameAboveTheBanner();
  // The target stands off centre at x = 2, so a view that merely followed it would not be centred
  // on 0. The bounds here are x from -4 to 4 and y from -1 to 5.
  target->SetPosition({2, 1, 0});
  Frames(30);
  Vector3 low = AtStageDepth(0, kBanner), high = AtStageDepth(1, 1);
  EXPECT_NEAR((low.x + high.x) / 2, 0.0f, 1e-3f);
  EXPECT_NEAR(low.y, stageMin.y, 1e-3f) << "the banner's top edge sits at the ground";
}

TEST_F(FramingTest, AWallAddedToTheConfinerOrTakenFromItMovesTheView) {
  MakeStage(6, 4);
  FrameAboveTheBanner();
  target->SetPosition({2, 1, 0});
  Frames(60);
  // The corners are read anew on each call, so the same lambda serves before and after every
  // change.
  auto centreX = [&] { return (AtStageDepth(0, kBanner).x + AtStageDepth(1, 1).x) / 2; };
  ASSERT_NEAR(centreX(), 0.0f, 1e-2f);
  GameObject& far = scene().CreateGameObject("Far");
  far.transform().SetParent(vc->confiner.Get());
  // The new wall's outer face is at x = 8.5 where the bounds used to end at 4. Their middle moves
  // from 0 to (-4 + 8.5) / 2 = 2.25, well past the 1.0 asked for below.
  far.transform().SetPosition({8, 2, 0});
  far.transform().SetLocalScale({1, 4, 6});
  far.AddComponent<BoxCollider>();
  Frames(60);
  EXPECT_GT(centreX(), 1.0f) << "the stage reaches further right now";
  // Destroy takes effect at the end of a frame, so the wall still exists during the first of the
  // next 60.
  scene().Destroy(far);
  Frames(60);
  EXPECT_NEAR(centreX(), 0.0f, 1e-2f);
}

TEST_F(FramingTest, AnotherConfinerBoundsTheViewFromTheNextFrames) {
  MakeStage(6, 4);
  target->SetPosition({2, 1, 0});
  Frames(60);
  GameObject& other = scene().CreateGameObject("Other stage");
  GameObject& ground = scene().CreateGameObject("Ground");
  ground.transform().SetParent(&other.transform());
  // This ground spans x from 27 to 33, hence the expected centre of 30. The target stays at x = 2
  // and the margin keeps its default here, so the confiner alone has to move the view.
  ground.transform().SetPosition({30, -0.5f, 0});
  ground.transform().SetLocalScale({6, 1, 6});
  ground.AddComponent<BoxCollider>();
  vc->confiner = other.transform();
  Frames(60);
  EXPECT_NEAR((AtStageDepth(0, kBanner).x + AtStageDepth(1, 1).x) / 2, 30.0f, 1e-2f);
}

TEST_F(FramingTest, ATargetThatLeavesTheStageStaysInThePicture) {
  MakeStage(24, 14);
  FrameAboveTheBanner();
  target->SetPosition({0, 2, 0});
  Frames(10);
  for (int frame = 0; frame < 60; ++frame) {  // falls through the floor, 20 units in a second
    // Sixty steps of 0.33 take the target from y = 2 to y = -17.8, far under the ground's lower
    // face at -1. Keeping the target in the picture has to win over the confiner.
    target->SetPosition(target->position() - Vector3(0, 0.33f, 0));
    Frames(1);
  }
  Vector3 seen = TargetViewport();
  EXPECT_GE(seen.y, kBanner + kMargin - 1e-3f);
  EXPECT_LT(AtStageDepth(0, kBanner).y, stageMin.y - 5) << "the view went below the stage with it";
}

TEST_F(FramingTest, ACutShowsTheNewCameraAtOnceEvenMidBlend) {
  // A blend of one second is still running after the single frame or the ten frames stepped below.
  brain->defaultBlendTime = 1.0f;
  // Without a target the camera stays where its own transform is put, which makes the exact
  // comparisons below possible.
  vc->follow = {};
  vc->transform().SetPosition({0, 0, -10});
  Frames(1);
  GameObject& other = scene().CreateGameObject("Other");
  other.transform().SetPosition({30, 0, -10});
  other.AddComponent<VirtualCamera>().priority = 20;
  // Cut comes before the frame in which the brain first meets the new camera, so no blend to it is
  // started.
  brain->Cut();
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(brain->transform().position(), Vector3(30, 0, -10));

  other.SetActive(false);  // back to the first: a blend again
  Frames(10);
  ASSERT_TRUE(brain->IsBlending());
  // Here the blend is already under way, and Cut has to end it rather than prevent it.
  brain->Cut();
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(brain->transform().position(), Vector3(0, 0, -10));
}

}  // namespace
