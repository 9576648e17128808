#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "game/player/Sensors.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

struct LandingCase {
  const char* table;
  int heldFrames;  // how long the gesture holds the pointer down
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.table; }

/// The table's scheme and parameters on one flat level, framed as the
/// shipped levels are: the camera off to the goal's side of the start.
class BallPlayTest : public GameTest {
 protected:
  void PlayFlatLevel(const std::string& table, float start, float goal) {
    float camera = goal > start ? 3.0f : -3.0f;
    AddAsset("Levels/Flat.json", fmt::format(R"({{
 "template": "Levels/LevelBase", "name": "Flat",
 "set": {{
  ".": {{"LevelPrefab": {{"goalTransform": "Clear/Goal"}}}},
  "Stage/Front": {{"position": {{"x": 0, "y": 7, "z": -2}}}},
  "Stage/Back": {{"position": {{"x": 0, "y": 7, "z": 2}}}},
  "Respawn": {{"position": {{"x": {0}, "y": 0.05, "z": 0}}}},
  "Player": {{"position": {{"x": {0}, "y": 0.05, "z": 0}}, "rotation": {{"x": 0, "y": 180, "z": 0}}}},
  "Camera": {{"VirtualCamera": {{"followOffset": {{"x": {2}, "y": 3, "z": -30}}}}}},
  "Clear": {{"children": [{{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {{"x": {1}, "y": 0.25, "z": 0}}}}]}}
 }}}})",
                                             start, goal, camera));
    std::ifstream in(engine::Resources::Root() / "LevelTables" / (table + ".json"));
    auto json = nlohmann::json::parse(in);
    json["levelsName"] = {"Flat"};
    AddAsset("LevelTables/Flat.json", json.dump());
    Run run;
    run.levelTable = "Flat";
    StartPlaying(run);
  }
  static engine::Vector3 Spine() { return player().spineRigidbody->position(); }
  /// Idle with the ragdoll pinned again: the landing has firmed the body up.
  static bool FirmedUp() {
    return player().playerState() == PlayerState::Idle && player().ActiveRagdoll()->pinWeight >= 1.0f;
  }
};

/// The ball characters firm up when they land, and from then on they must
/// stay where they came down: a landing that flings the body across the
/// level makes every goal behind the start unreachable.
class BallLandingTest : public BallPlayTest, public ::testing::WithParamInterface<LandingCase> {
 protected:
  /// One gesture of the table's scheme on the flat level, run until the body has landed.
  void FartOnceAndLand() {
    const LandingCase& c = GetParam();
    PlayFlatLevel(c.table, 6, -10.5f);
    Frames(30);
    bool farted = false;
    auto watch = [&] {
      farted = farted || player().playerState() == PlayerState::Farting;
      return farted && FirmedUp();
    };
    Press({540, 960});
    for (int i = 0; i < c.heldFrames; ++i) {
      Frames(1);
      watch();
    }
    Release();
    ASSERT_GT(RunUntil(watch, 600), 0) << (farted ? "the character never landed" : "the gesture never farted");
  }
};

TEST_P(BallLandingTest, TheCharacterStaysWhereItLands) {
  ASSERT_NO_FATAL_FAILURE(FartOnceAndLand());
  engine::Vector3 landed = Spine();
  float drift = 0, highest = landed.y;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    drift = std::max(drift, std::fabs(Spine().x - landed.x));
    highest = std::max(highest, Spine().y);
  }
  EXPECT_LT(drift, 1.0f) << "landed at x = " << landed.x;
  EXPECT_LT(highest, landed.y + 0.6f) << "the landing threw the body up";
}

/// A ball on grass rolls out a little and then lies still: a character that
/// keeps creeping after it lands slides off ledges and never settles for the
/// next aim.
TEST_P(BallLandingTest, TheCharacterComesToRestSoonAfterItLands) {
  ASSERT_NO_FATAL_FAILURE(FartOnceAndLand());
  Frames(90);
  engine::Vector3 from = Spine();
  float fastest = 0;
  for (int i = 0; i < 60; ++i) {
    engine::Vector3 before = Spine();
    Frames(1);
    fastest = std::max(fastest, std::fabs(Spine().x - before.x) * 60.0f);
  }
  EXPECT_LT(std::fabs(Spine().x - from.x), 0.05f) << "still creeping 1.5 s after the landing";
  EXPECT_LT(fastest, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BallLandingTest,
                         ::testing::Values(LandingCase{"GunSprint", 2}, LandingCase{"GunSprint033", 20},
                                           LandingCase{"Korogarimasu", 30}),
                         [](const auto& info) { return std::string(info.param.table); });

class RollTowardTheGoal : public BallPlayTest, public ::testing::WithParamInterface<float> {};

TEST_P(RollTowardTheGoal, HoldingRollsTheCharacterToTheGoalAndLettingGoStopsIt) {
  float goal = GetParam();
  PlayFlatLevel("Korogarimasu", 0, goal);
  Frames(30);
  float start = Spine().x;
  Press({540, 960});
  Frames(60);
  float rolled = (Spine().x - start) * (goal > 0 ? 1.0f : -1.0f);
  EXPECT_GT(rolled, 1.5f) << "a second's hold moves the character toward the goal";
  EXPECT_EQ(player().playerState(), PlayerState::Farting) << "the roll goes on while the pointer is held";
  Release();
  ASSERT_GT(RunUntil(FirmedUp, 240), 0) << "the character never came to rest";
  float released = Spine().x;
  Frames(60);
  EXPECT_LT(std::fabs(Spine().x - released), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Sides, RollTowardTheGoal, ::testing::Values(-10.5f, 10.5f),
                         [](const auto& info) { return std::string(info.param > 0 ? "Right" : "Left"); });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(BallPlayTest, TheAimArrowPointsWhereTheShotWillGoOnceTheHeadFacesTheCamera) {
  PlayFlatLevel("GunSprint033", 0, 10.5f);
  // A first shot, so that the character no longer waits and its head turns to the camera.
  Press({540, 960});
  Frames(20);
  Release();
  ASSERT_GT(RunUntil(FirmedUp, 600), 0);
  Frames(60);
  Press({540, 960});
  Frames(10);
  engine::Transform* arrow = ui().ArrowTransform.Get();
  ASSERT_TRUE(arrow && arrow->gameObject().activeInHierarchy());
  engine::Vector3 shot = -player().spineRigidbody->transform().right();
  ASSERT_GT(std::fabs(shot.x), 0.7f) << "the fixture needs a shot that goes mostly sideways";
  engine::Vector3 shown = arrow->right();
  EXPECT_GT(std::fabs(shown.x), std::fabs(shown.y)) << "the arrow points up while the shot goes sideways";
  EXPECT_GT(shown.x * shot.x, 0.0f) << "the arrow points away from the shot";
  Release();
}

/// A shot from the ground comes down during the pause after the fart: the
/// body is on the ground when the pause ends, and must be taken as landed,
/// not left limp on its side with the next aim pointing into the ground.
TEST_F(BallPlayTest, ALandingDuringThePauseAfterTheFartCounts) {
  PlayFlatLevel("GunSprint033", 0, 10.5f);
  Press({540, 960});
  Frames(12);
  Release();
  bool touchedInPause = false;
  auto idle = [&] {
    PlayerState state = player().playerState();
    if (state == PlayerState::EndFarting) {
      for (auto& sensor : player()._landDetectors) touchedInPause = touchedInPause || (sensor && sensor->isOnGround());
    }
    return state == PlayerState::Idle;
  };
  ASSERT_GT(RunUntil(idle, 600), 0);
  ASSERT_TRUE(touchedInPause) << "the fixture needs a hop that comes down during the pause";
  EXPECT_TRUE(FirmedUp()) << "the body lies limp on the ground after its landing";
}

/// Aim and shoot is aimed by timing: after a shot the body spins, the slow
/// motion of the next press slows the spin, and the release fires the way
/// the spine points then. A body that cannot turn always fires the same way.
TEST_F(BallPlayTest, TheAimTurnsWithTheSpinWhileThePressIsHeld) {
  PlayFlatLevel("GunSprint033", 0, 10.5f);
  Press({540, 960});
  Frames(20);
  Release();
  Frames(12);
  Press({540, 960});
  Frames(2);
  auto aim = [] { return -player().spineRigidbody->transform().right(); };
  engine::Vector3 first = aim();
  float turned = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    turned = std::max(turned, glm::degrees(std::acos(std::clamp(glm::dot(first, aim()), -1.0f, 1.0f))));
  }
  EXPECT_GT(turned, 15.0f) << "the aim never turned while held";
  EXPECT_LT(std::fabs(aim().z), 0.2f) << "the spin left the level's plane";
  Release();
}

/// The spin is for the air: a character that has landed stands up again, so
/// the shot from the ground goes the way the guide shows, not into the ground.
TEST_F(BallPlayTest, AfterEveryLandingTheAimStartsLevelAgain) {
  PlayFlatLevel("GunSprint033", -7, -10.5f);
  auto aim = [] { return -player().spineRigidbody->transform().right(); };
  // A shot from the ground, and a second one fired in the air while the body spins.
  for (int shot = 1; shot <= 6; ++shot) {
    for (int i = 0; i < 2; ++i) {
      ASSERT_GT(RunUntil([] { return player().playerState() == PlayerState::Idle || player().playerState() == PlayerState::Wait; }, 600), 0);
      Press({540, 960});
      Frames(12);
      Release();
      Frames(2);
    }
    ASSERT_GT(RunUntil(FirmedUp, 600), 0) << "shot " << shot;
    Frames(60);
    EXPECT_GT(player().spineRigidbody->transform().up().y, 0.9f) << "lying after shot " << shot;
    EXPECT_LT(std::fabs(aim().y), 0.3f) << "resting tilted after shot " << shot;
  }
}

}  // namespace
}  // namespace gametest

}  // namespace game
