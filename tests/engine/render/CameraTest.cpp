#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTestSupport.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : engine_(testing::HeadlessConfig(dir_.path())) {
    Screen::State s;
    s.width = 1080;
    s.height = 1920;
    Screen::Configure(s);
  }
  Camera& MakeCamera(const Vector3& position, const Vector3& euler, const std::string& tag = "MainCamera") {
    auto& go = engine_.scene().CreateGameObject("Camera");
    go.SetTag(tag);
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles(euler);
    return go.AddComponent<Camera>();
  }
  testing::TempDir dir_;
  Engine engine_;
};

struct Pose {
  Vector3 position;
  Vector3 euler;
  float fov;
  bool orthographic;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripForManyPoses) {
  const Pose poses[] = {
      {{0, 0, -10}, {0, 0, 0}, 60, false},      // the game's camera: behind the level, looking along +z
      {{3, 8, -25}, {15, 0, 0}, 40, false},     // tilted down
      {{-4, 2, 6}, {10, 200, 5}, 75, false},    // turned round and rolled
      {{0, 30, 0}, {90, 0, 0}, 50, false},      // straight down
      {{1, 2, -10}, {0, 20, 0}, 60, true},      // orthographic
  };
  const Vector3 screenPoints[] = {{540, 960, 10}, {0, 0, 1}, {1080, 1920, 50}, {200, 1700, 3.5f}, {1000, 30, 0.5f}};
  for (const Pose& pose : poses) {
    Camera& camera = MakeCamera(pose.position, pose.euler);
    camera.fieldOfView = pose.fov;
    camera.orthographic = pose.orthographic;
    for (const Vector3& s : screenPoints) {
      std::string what = "pose at (" + std::to_string(pose.position.x) + "," + std::to_string(pose.position.y) + ") point (" +
                         std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.z) + ")";
      Vector3 world = camera.ScreenToWorldPoint(s);
      Vector3 back = camera.WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, s.x, 0.01f) << what;  // a hundredth of a pixel
      EXPECT_NEAR(back.y, s.y, 0.01f) << what;
      EXPECT_NEAR(back.z, s.z, 1e-3f * std::max(1.0f, s.z)) << what;
      // z is the distance along the camera's view axis.
      EXPECT_NEAR(glm::dot(world - pose.position, camera.transform().forward()), s.z, 1e-3f) << what;
      // The ray through a screen point passes through every depth of that point.
      Ray ray = camera.ScreenPointToRay(s);
      Vector3 onRay = ray.origin + ray.direction * glm::dot(world - ray.origin, ray.direction);
      ExpectNear(onRay, world, 2e-3f * std::max(1.0f, s.z), what + " on its ray");
      Vector3 viewport = camera.ScreenToViewportPoint(s);
      ExpectNear(camera.ViewportToWorldPoint(viewport), world, 1e-3f * std::max(1.0f, s.z), what + " via viewport");
    }
    engine_.scene().DestroyImmediate(camera.gameObject());
  }
}

TEST_F(CameraTest, ScreenFollowsWorldConventions) {
  Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  // Straight ahead is the middle of the screen; +x is right, +y is up (screen y from the bottom).
  ExpectNear(camera.WorldToScreenPoint({0, 0, 0}), {540, 960, 10}, 1e-3f, "ahead");
  Vector3 right = camera.WorldToScreenPoint({1, 0, 0});
  Vector3 up = camera.WorldToScreenPoint({0, 1, 0});
  EXPECT_GT(right.x, 540);
  EXPECT_NEAR(right.y, 960, 1e-3f);
  EXPECT_GT(up.y, 960);
  EXPECT_NEAR(up.x, 540, 1e-3f);
  // With a 60 degree vertical field of view, the top edge at 10 units is 10 tan 30 up.
  ExpectNear(camera.ScreenToWorldPoint({540, 1920, 10}), {0, 10 * std::tan(30 * Mathf::Deg2Rad), 0}, 1e-4f, "top edge");
  EXPECT_NEAR(camera.aspect(), 1080.0f / 1920.0f, 1e-6f);
}

TEST_F(CameraTest, PointerLandsOnPlaneZeroForCameraLookingAlongZ) {
  Camera& camera = MakeCamera({2, 5, -12}, {0, 0, 0});
  for (Vector2 pointer : {Vector2{540, 960}, Vector2{0, 0}, Vector2{1080, 1920}, Vector2{123, 1500}}) {
    auto hit = camera.ScreenPointToPlaneZ(pointer);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->z, 0.0f);
    // The game's own reading: the screen point at depth -camera.z.
    Vector3 viaDepth = camera.ScreenToWorldPoint({pointer, -camera.transform().position().z});
    ExpectNear(*hit, viaDepth, 1e-3f, "pointer");
    Vector3 back = camera.WorldToScreenPoint(*hit);
    EXPECT_NEAR(back.x, pointer.x, 1e-2f);
    EXPECT_NEAR(back.y, pointer.y, 1e-2f);
  }
  // A tilted camera still lands on z = 0 by the ray, where the depth reading would not.
  camera.transform().SetEulerAngles({20, 10, 0});
  auto tilted = camera.ScreenPointToPlaneZ({300, 700});
  ASSERT_TRUE(tilted);
  EXPECT_NEAR(tilted->z, 0.0f, 1e-5f);
  Vector3 back = camera.WorldToScreenPoint(*tilted);
  EXPECT_NEAR(back.x, 300, 1e-2f);
  EXPECT_NEAR(back.y, 700, 1e-2f);
  // Looking away from the plane, or along it, there is no point.
  camera.transform().SetEulerAngles({0, 180, 0});
  EXPECT_FALSE(camera.ScreenPointToPlaneZ({540, 960}));
  camera.transform().SetEulerAngles({0, 90, 0});
  EXPECT_FALSE(camera.ScreenPointToPlaneZ({540, 960}));
}

TEST_F(CameraTest, MainIsFirstEnabledTaggedCameraElseFirstEnabled) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& untagged = MakeCamera({0, 0, -1}, {0, 0, 0}, "Untagged");
  EXPECT_EQ(Camera::main(), &untagged);
  Camera& tagged = MakeCamera({0, 0, -2}, {0, 0, 0});
  Camera& secondTagged = MakeCamera({0, 0, -3}, {0, 0, 0});
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &secondTagged);
  secondTagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &untagged);
  engine_.scene().DestroyImmediate(untagged.gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  tagged.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &tagged);
}

TEST_F(CameraTest, FrustumKeepsWhatTheCameraSees) {
  Camera& camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  Frustum f = camera.frustum();
  EXPECT_TRUE(f.Intersects(Bounds({0, 0, 0}, Vector3(1))));
  EXPECT_FALSE(f.Intersects(Bounds({0, 0, -20}, Vector3(1)))) << "behind";
  EXPECT_FALSE(f.Intersects(Bounds({0, 0, 1000}, Vector3(1)))) << "past the far plane";
  // At 10 units the view is about 3.25 wide each side of the axis and 5.77 high.
  EXPECT_TRUE(f.Intersects(Bounds({3.6f, 0, 0}, Vector3(1))));
  EXPECT_FALSE(f.Intersects(Bounds({4.0f, 0, 0}, Vector3(1))));
  EXPECT_TRUE(f.Intersects(Bounds({0, 6.0f, 0}, Vector3(1))));
  EXPECT_FALSE(f.Intersects(Bounds({0, 7.0f, 0}, Vector3(1))));
}

}  // namespace
}  // namespace engine
