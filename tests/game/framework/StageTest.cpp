/*
 * Checks how the roof, the four side walls and the out-of-field volume are fitted around the
 * ground, and how the level root hands the extra height to the setter that does it. The fixture
 * builds the level in code and leaves the walls at y 50, so a wall that was never placed is easy
 * to tell from a fitted one. Some tests call the setter directly; others go through the level
 * root, where an extra height of zero skips the fitting.
 */
#include "engine/physics/Collider.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/StageColliderSetter.h"
#include "support/EngineFixture.h"

namespace game {

namespace {

using engine::Vector3;

/// A level root with nothing but its box of walls: ground 20 x 1 x 6 whose top
/// is at y 0, walls 1 thick and 10 high, an out-of-field volume 2 larger.
class StageTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& root = scene().CreateGameObject("Level");
    level = &root.AddComponent<LevelPrefab>();
    auto& stage = scene().CreateGameObject("Stage", &root);
    setter = &stage.AddComponent<StageColliderSetter>();
    setter->thickness = 1;
    setter->Height = 10;
    setter->gap = 2;
    auto wall = [&](const char* name, Vector3 position, Vector3 scale) {
      auto& object = scene().CreateGameObject(name, &stage);
      object.transform().SetPosition(position);
      object.transform().SetLocalScale(scale);
      return engine::Ref<engine::Collider>(object.AddComponent<engine::BoxCollider>());
    };
    // A centre at y -0.5 and a height of 1 put the top at 0 and the bottom at -1. The x offset of
    // 3 exposes any placement that ignores the ground's centre.
    setter->ground = wall("Ground", {3, -0.5f, 0}, {20, 1, 6});
    // Authored somewhere else entirely: Init must place them.
    setter->roof = wall("Roof", {0, 50, 0}, {1, 1, 1});
    setter->right = wall("Right", {0, 50, 0}, {1, 1, 1});
    setter->left = wall("Left", {0, 50, 0}, {1, 1, 1});
    setter->front = wall("Front", {0, 50, 0}, {1, 1, 1});
    setter->back = wall("Back", {0, 50, 0}, {1, 1, 1});
    auto& detector = scene().CreateGameObject("OutOfField", &root);
    // A size of 7 matches none of the fitted dimensions, so an untouched volume cannot pass for a
    // fitted one.
    detector.transform().SetLocalScale({7, 7, 7});
    setter->playerFieldOutDetector = engine::Ref<engine::Transform>(detector.transform());
    level->stageSetter = engine::Ref<StageColliderSetter>(setter);
  }
  engine::Transform& T(const engine::Ref<engine::Collider>& wall) { return wall->transform(); }
  engine::Transform& Detector() { return *setter->playerFieldOutDetector; }

  LevelPrefab* level = nullptr;
  StageColliderSetter* setter = nullptr;
};

void ExpectVec(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
  EXPECT_NEAR(actual.z, expected.z, 1e-4) << "z";
}

TEST_F(StageTest, NoExtraHeightLeavesTheWallsAsAuthored) {
  level->Init(0);
  ExpectVec(T(setter->roof).position(), {0, 50, 0});
  ExpectVec(T(setter->right).localScale(), {1, 1, 1});
  ExpectVec(Detector().localScale(), {7, 7, 7});
}

struct WallCase {
  float addHeight;
  float sideHeight;  // 10 + addHeight
};

class WallSizes : public StageTest, public ::testing::WithParamInterface<WallCase> {};

// Calls the setter directly, so even zero extra height places the walls, unlike Init on the level
// root.
TEST_P(WallSizes, WallsGrowWithTheExtraHeightButTheFieldDoesNot) {
  const float add = GetParam().addHeight;
  const float h = GetParam().sideHeight;
  setter->Init(add);

  // The roof copies the ground's width and depth; each side wall copies the one ground dimension
  // it runs along and is 1 thick across it.
  ExpectVec(T(setter->roof).localScale(), {20, 1, 6});
  ExpectVec(T(setter->right).localScale(), {1, h, 6});
  ExpectVec(T(setter->left).localScale(), {1, h, 6});
  ExpectVec(T(setter->front).localScale(), {20, h, 1});
  ExpectVec(T(setter->back).localScale(), {20, h, 1});
  // The ground's 20 and 6 and the authored height of 10 each grow by the gap of 2. The extra
  // height is left out, so this holds for every case.
  ExpectVec(Detector().localScale(), {22, 12, 8});

  // The box stands on the ground's top (y 0), centred on the ground.
  ExpectVec(T(setter->roof).position(), {3, h + 0.5f, 0});
  // Half the ground's width plus half the wall's thickness puts the centre at 13.5 and the inner
  // face at 13, flush with the ground's edge.
  ExpectVec(T(setter->right).position(), {3 + 10 + 0.5f, h / 2, 0});
  ExpectVec(T(setter->left).position(), {3 - 10 - 0.5f, h / 2, 0});
  ExpectVec(T(setter->front).position(), {3, h / 2, 3.5f});
  ExpectVec(T(setter->back).position(), {3, h / 2, -3.5f});
  // The centre does follow the extra height: with 5.5 added it is at 7.75, and the 12 high volume
  // spans y 1.75 to 13.75.
  ExpectVec(Detector().position(), {3, h / 2, 0});
  EXPECT_NEAR(setter->roofBottomY(), h, 1e-4) << "the roof's underside meets the side walls' tops";
  EXPECT_NEAR(setter->groundTopY(), 0, 1e-4);
  EXPECT_NEAR(setter->groundBottomY(), -1, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(ExtraHeights, WallSizes, ::testing::Values(WallCase{0, 10}, WallCase{2, 12}, WallCase{5.5f, 15.5f}));

TEST_F(StageTest, TheLevelRootPassesItsExtraHeightToTheWalls) {
  level->Init(2);
  EXPECT_NEAR(T(setter->right).localScale().y, 12, 1e-4);
  // The side walls reach y 12, and half the roof's thickness on top gives 12.5.
  EXPECT_NEAR(T(setter->roof).position().y, 12.5f, 1e-4) << "2 higher than with the authored height";
  EXPECT_NEAR(Detector().localScale().y, 12, 1e-4);
}

TEST_F(StageTest, AMissingWallLeavesEveryWallAsAuthored) {
  // One empty reference must stop Init before it moves anything; placing walls until it met the
  // gap would leave a half-fitted box.
  setter->back = {};
  setter->Init(2);
  ExpectVec(T(setter->roof).position(), {0, 50, 0});
  ExpectVec(T(setter->right).localScale(), {1, 1, 1});
}

TEST_F(StageTest, UnsettingTheCollidersKeepsOnlyTheGround) {
  // Init has not run, so switching the walls off must not depend on their having been placed.
  setter->UnSetColliders();
  EXPECT_TRUE(setter->ground->enabled());
  for (auto* wall : {&setter->roof, &setter->right, &setter->left, &setter->front, &setter->back}) {
    EXPECT_FALSE((*wall)->enabled()) << (*wall)->gameObject().name();
  }
}

}  // namespace

}  // namespace game
