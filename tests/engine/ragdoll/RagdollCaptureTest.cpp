/*
 * Renders a humanoid with a particle cloud at three moments, saves the pictures as PNG files and
 * checks them by counting and locating pixels of certain colours. SetUp builds the camera, light
 * and visible floor on top of the humanoid fixture, and the test adds the ragdoll and the cloud.
 * Each picture comes from stepping the simulation and capturing its last frame, so the three
 * captures share one running timeline and their order matters. Without an OpenGL context there is
 * no picture and the test is skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/RenderSystem.h"
#include "support/HumanoidFixture.h"

using namespace engine;

namespace {

/// Pictures of the humanoid standing, then going limp, beside a running
/// fart cloud, saved under the build folder (captures/) for a look.
class RagdollCaptureTest : public testsupport::HumanoidTest {
 protected:
  void SetUp() override {
    // The draw list is static and outlives the fixture, so it is emptied here and again in
    // TearDown to keep particles from leaking between tests.
    ParticleDrawList::Clear();
    HumanoidTest::SetUp();
    RenderConfig config;
    config.screenWidth = 540;
    config.screenHeight = 960;
    render = &InstallRendering(engine(), config);
    InstallVirtualCameras(engine());

    auto& cameraObject = scene().CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = {0.55f, 0.75f, 0.95f, 1};
    cameraObject.AddComponent<CameraBrain>();
    auto& shot = scene().CreateGameObject("Shot");
    shot.transform().SetEulerAngles({6, -8, 0});
    shot.AddComponent<VirtualCamera>().lens.fieldOfView = 45;

    scene().CreateGameObject("Sun").AddComponent<Light>();
    scene().Find("Sun")->transform().SetEulerAngles({40, 30, 0});
    // The fixture's ground, made visible.
    GameObject* ground = scene().Find("Ground");
    auto& floor = scene().CreateGameObject("Floor", ground);
    // The mesh is a cube one unit wide, so this makes a slab 40 units on each side and still one
    // unit thick.
    floor.transform().SetLocalScale({40, 1, 40});
    auto& floorRenderer = floor.AddComponent<MeshRenderer>();
    floorRenderer.SetMesh("Cube");
    auto floorMaterial = std::make_shared<Material>("Lit");
    floorMaterial->SetColor("_Color", {0.35f, 0.55f, 0.35f, 1});
    floorRenderer.SetSharedMaterial(floorMaterial);
  }
  void TearDown() override {
    HumanoidTest::TearDown();
    ParticleDrawList::Clear();
  }

  std::optional<Texture2D> CaptureAfter(float seconds) {
    // One frame is held back so that the capture can be requested before the last one is drawn.
    // For 1.5 seconds this runs about 1.483, then one frame of 1/60, so the total stays as asked.
    Seconds(seconds - 1.0f / 60.0f);
    render->RequestCapture();
    Frames(1);
    return render->TakeCapture();
  }

  /// The topmost row showing the character's yellow skin, -1 when none does.
  static int TopOfBody(const Texture2D& picture) {
    // Row 0 is the bottom of the picture, so the scan starts at the last row and the first hit is
    // the highest. Pixels take four bytes each: in a picture 540 wide, x = 10 and y = 2 start at
    // byte (2 * 540 + 10) * 4 = 4360.
    for (int y = picture.height() - 1; y >= 0; --y) {
      for (int x = 0; x < picture.width(); ++x) {
        const auto* p = &picture.pixels()[static_cast<std::size_t>((y * picture.width() + x) * 4)];
        if (p[0] > 140 && p[1] > 100 && p[2] < 90 && p[0] > p[2] + 80) return y;
      }
    }
    return -1;
  }
  static int CountGreenish(const Texture2D& picture) {
    int n = 0;
    for (std::size_t i = 0; i < picture.pixels().size(); i += 4) {
      const auto* p = &picture.pixels()[i];
      // The comparison adds 0 or 1. The greener end of the cloud's colour range, about (115, 217,
      // 64) in bytes before blending, counts, while the backdrop's blue of about 242 rules the sky
      // out.
      n += p[1] > 150 && p[0] < 150 && p[2] < 150;
    }
    return n;
  }

  // Set in SetUp from the reference InstallRendering returns; the fixture does not own it.
  RenderSystem* render = nullptr;
};

TEST_F(RagdollCaptureTest, StandingThenLimpWithACloud) {
  auto& ragdoll = SpawnHumanoid();
  // The shot follows the hips, as a level's camera follows its player.
  auto* shot = scene().Find("Shot")->GetComponent<VirtualCamera>();
  shot->follow = Body(ragdoll, "Hips").transform();
  shot->followOffset = {0.6f, 0.25f, -4.2f};
  shot->damping = {0.4f, 0.4f, 0.4f};
  auto& cloudObject = scene().CreateGameObject("FartCloud", &Body(ragdoll, "Hips").gameObject());
  cloudObject.transform().SetLocalPosition({0, -0.05f, -0.12f});
  cloudObject.transform().SetLocalEulerAngles({20, 180, 0});  // backwards and a little down
  auto& cloud = cloudObject.AddComponent<ParticleSystem>();
  cloud.main.startLifetime = MinMaxCurve(0.8f, 1.4f);
  cloud.main.startSpeed = MinMaxCurve(1.0f, 2.0f);
  cloud.main.startSize = MinMaxCurve(0.15f, 0.35f);
  cloud.main.startColor = MinMaxGradient(Color(0.45f, 0.85f, 0.25f, 0.8f), Color(0.7f, 0.9f, 0.3f, 0.6f));
  // The emitter is a child of the hips and moves with them, but in world space the particles
  // already released do not follow the falling body.
  cloud.main.simulationSpace = ParticleSystem::SimulationSpace::World;
  cloud.main.gravityModifier = -0.05f;
  // With lifetimes of 0.8 to 1.4 seconds, about 60 * 1.1 = 66 particles are alive at a time. The
  // first picture at 1.5 seconds is later than the longest lifetime, so the cloud has reached its
  // full size by then.
  cloud.emission.rateOverTime = 60.0f;
  cloud.shape.radius = 0.05f;
  cloud.shape.angle = 30.0f;
  cloud.sizeOverLifetime.enabled = true;
  cloud.sizeOverLifetime.startMultiplier = 0.6f;
  cloud.sizeOverLifetime.endMultiplier = 1.6f;

  const std::filesystem::path out = std::filesystem::path(FARTGAME_TEST_BINARY_DIR) / "captures";
  std::filesystem::create_directories(out);

  auto standing = CaptureAfter(1.5f);
  // This must come before the first dereference. The later captures are asserted instead, because
  // this one has shown that rendering works.
  if (!standing) GTEST_SKIP() << "no OpenGL context on this machine";
  SavePng(*standing, out / "ragdoll_1_standing.png");

  ragdoll.pinWeight = 0.0f;
  ragdoll.muscleWeight = 0.1f;
  auto falling = CaptureAfter(0.9f);
  ASSERT_TRUE(falling);
  SavePng(*falling, out / "ragdoll_2_going_limp.png");
  auto limp = CaptureAfter(2.1f);
  ASSERT_TRUE(limp);
  SavePng(*limp, out / "ragdoll_3_limp.png");

  int standingTop = TopOfBody(*standing), limpTop = TopOfBody(*limp);
  ASSERT_GT(standingTop, 0);
  ASSERT_GT(limpTop, 0);
  // For a picture 960 high the top must sink by more than 120 rows. The camera follows the hips
  // down, so this mostly measures the head's drop relative to them and not the whole fall.
  EXPECT_GT(standingTop - limpTop, standing->height() / 8) << "the head should be far lower once limp";
  EXPECT_GT(CountGreenish(*standing), 200) << "the cloud should show";
  EXPECT_GT(CountGreenish(*limp), 200);
}

}  // namespace
