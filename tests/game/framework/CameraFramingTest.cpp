#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/framework/StageColliderSetter.h"
#include "support/GameFixture.h"

namespace game {

namespace {

using gametest::GameTest;

class CameraFramingTest : public GameTest {
 protected:
  // The part of the screen the game scene keeps free of its overlays: the
  // banner below, the level number and the money above.
  static constexpr float kFreeBottom = 0.09f;
  static constexpr float kFreeTop = 0.9f;

  static engine::Vector3 Viewport(const engine::Vector3& world) {
    engine::Camera* camera = engine::Camera::main();
    return camera->ScreenToViewportPoint(camera->WorldToScreenPoint(world));
  }
  static engine::Vector3 AtStageDepth(float u, float v) {
    engine::Camera* camera = engine::Camera::main();
    return camera->ViewportToWorldPoint({u, v, -camera->transform().position().z});
  }
  static engine::Bounds StageBounds() {
    auto colliders = levels().currentLevel()->StageSetter()->GetComponentsInChildren<engine::Collider>(true);
    engine::Bounds b = colliders.front()->bounds();
    for (auto* c : colliders) b.Encapsulate(c->bounds());
    return b;
  }
  // Moves the whole ragdoll, as a strong fart would, without letting it fall back.
  static void Carry(engine::Vector3 step) {
    for (auto& body : player().allRigidbodies()) {
      if (!body) continue;
      body->SetPosition(body->position() + step);
      body->SetVelocity(engine::Vector3(0.0f));
    }
  }
  static engine::Vector3 Spine() { return player().spineRigidbody->position(); }
};

TEST_F(CameraFramingTest, AFlightToTheTopOfATallStageKeepsThePlayerAboveTheBannerAndTheViewInTheStage) {
  StartPlaying();
  StageColliderSetter* stage = levels().currentLevel()->StageSetter();
  ASSERT_NE(stage, nullptr);
  stage->SetScales(30);
  stage->SetPositions();
  engine::Bounds bounds = StageBounds();
  ASSERT_GT(bounds.size().y, 40.0f);
  Frames(30);
  // Standing, the player is kept clear of the banner even where that shows a
  // little below the stage; the flight must never show more than that.
  float floor = std::min(bounds.min().y, AtStageDepth(0, kFreeBottom).y);

  float highest = 0;
  for (int frame = 0; frame < 120 && Spine().y < bounds.max().y - 3; ++frame) {
    Carry({0.12f, 0.5f, 0});  // 30 units a second up
    Frames(1);
    engine::Vector3 seen = Viewport(Spine());
    highest = std::max(highest, seen.y);
    ASSERT_GT(seen.y, kFreeBottom) << "frame " << frame;
    ASSERT_LT(seen.y, 1.0f) << "frame " << frame;
    ASSERT_GT(seen.x, 0.0f) << "frame " << frame;
    ASSERT_LT(seen.x, 1.0f) << "frame " << frame;
    engine::Vector3 low = AtStageDepth(0, kFreeBottom), high = AtStageDepth(1, kFreeTop);
    ASSERT_GE(low.x, bounds.min().x - 0.05f) << "frame " << frame;
    ASSERT_GE(low.y, floor - 0.05f) << "frame " << frame;
    ASSERT_LE(high.x, bounds.max().x + 0.05f) << "frame " << frame;
    ASSERT_LE(high.y, bounds.max().y + 0.05f) << "frame " << frame;
  }
  EXPECT_GT(Spine().y, bounds.max().y - 4) << "the flight reached the roof";
  EXPECT_GT(highest, 0.6f);
}

TEST_F(CameraFramingTest, TheNextLevelIsShownAtOnceWithItsPlayerInTheFreePartOfTheScreen) {
  StartPlaying();
  levels().SetLoadLevelFlag(1, 0, false);
  ASSERT_TRUE(RunUntil([] { return LevelStarted() && CurrentLevelName() == "Level2"; }, 300) > 0);
  // From its first frame on, not after a blend from the old level's view.
  for (int frame = 0; frame < 30; ++frame) {
    Frames(1);
    engine::CameraBrain* brain = gm().cameraBrain();
    ASSERT_FALSE(brain->IsBlending()) << "frame " << frame;
    engine::Vector3 seen = Viewport(Spine());
    ASSERT_GT(seen.y, kFreeBottom) << "frame " << frame;
    ASSERT_LT(seen.y, 1.0f) << "frame " << frame;
    ASSERT_GT(seen.x, 0.0f) << "frame " << frame;
    ASSERT_LT(seen.x, 1.0f) << "frame " << frame;
  }
}

// The lens fitted to the screen from the first frame a level shows: the
// authored view, widened, would otherwise zoom out under the player's finger.
TEST_F(CameraFramingTest, EachLevelOpensAtTheScaleItIsPlayedAt) {
  StartPlaying();
  for (const char* level : {"Level1", "Level2"}) {
    SCOPED_TRACE(level);
    if (CurrentLevelName() != level) {
      levels().SetLoadLevelFlag(1, 0, false);
      ASSERT_TRUE(RunUntil([&] { return LevelStarted() && CurrentLevelName() == level; }, 300) > 0);
    }
    engine::Camera* camera = engine::Camera::main();
    float first = camera->fieldOfView;
    float height = Viewport(Spine() + engine::Vector3(0, 1, 0)).y - Viewport(Spine()).y;
    Frames(45);
    EXPECT_NEAR(camera->fieldOfView, first, 0.01f);
    EXPECT_NEAR(Viewport(Spine() + engine::Vector3(0, 1, 0)).y - Viewport(Spine()).y, height, height * 0.02f);
  }
}

}  // namespace

}  // namespace game
