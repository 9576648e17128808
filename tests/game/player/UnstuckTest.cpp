#include <fmt/format.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "support/GameFixture.h"

namespace game {
namespace gametest {
namespace {

struct WallCase {
  const char* name;
  float pointerX, pointerY;  // where the finger holds, from the spine
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

/// The hold-and-drag character lying on the ground at the foot of a tall
/// block, and a finger that holds up along the block's face.
class UnstuckTest : public GameTest, public ::testing::WithParamInterface<WallCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AddAsset("Levels/AtTheWall.json", R"({
 "template": "Levels/LevelBase", "name": "AtTheWall",
 "set": {
  "Stage/Front": {"position": {"x": 0, "y": 7, "z": -2}},
  "Stage/Back": {"position": {"x": 0, "y": 7, "z": 2}},
  "Respawn": {"position": {"x": -1.5, "y": 0.05, "z": 0}},
  "Player": {"position": {"x": -1.5, "y": 0.05, "z": 0}},
  "Camera": {"VirtualCamera": {"followOffset": {"x": 0, "y": 3, "z": -24}}},
  "Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": 11, "y": 8.25, "z": 0}}]},
  "Gimics": {"children": [{"template": "Levels/Parts/Block", "name": "Tower", "position": {"x": -3.5, "y": 4, "z": 0},
                           "scale": {"x": 3, "y": 8, "z": 4}}]}
 }})");
    AddAsset("LevelTables/AtTheWall.json", R"({"levelsName": ["AtTheWall"], "playerParameterScriptable": "PlayerParameters/22",
 "_playerControl": "PlayerControls/PlayerControl19a", "fixedTimeStepDivisor": 120, "isSeamless": false,
 "isStrengthenFart": false, "controlType": 1})");
    Run run;
    run.levelTable = "AtTheWall";
    StartPlaying(run);
  }
  static engine::Vector3 Spine() { return player().spineRigidbody->position(); }
  /// Holds the finger at `offset` from the spine, following it, for `frames`.
  void Hold(engine::Vector3 offset, int frames) {
    auto at = [&] {
      engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(Spine() + offset);
      return engine::Vector2(s.x, s.y);
    };
    Press(at());
    for (int i = 0; i < frames; ++i) {
      Move(at());
      Frames(1);
    }
    Release();
  }
};

/// Holding the fart gets the character away from the wall it lies against:
/// the push that presses it to the wall must not hold it there by friction.
TEST_P(UnstuckTest, HoldingTheFartCarriesTheCharacterUpAlongTheWall) {
  const WallCase& c = GetParam();
  Hold({-3, -1, 0}, 30);  // into the foot of the block
  Frames(180);
  ASSERT_LT(Spine().y, 0.5f) << "the fixture needs the character lying on the ground";
  ASSERT_LT(Spine().x, -1.4f) << "the fixture needs the character against the block";
  float from = Spine().y;
  Hold({c.pointerX, c.pointerY, 0}, 120);
  EXPECT_GT(Spine().y - from, 4.0f) << "two seconds of farting lifted the character only this far";
}

INSTANTIATE_TEST_SUITE_P(Fingers, UnstuckTest,
                         ::testing::Values(WallCase{"UpAlongTheWall", -2, 5}, WallCase{"UpIntoTheWall", -3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
}  // namespace game
