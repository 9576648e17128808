#include <algorithm>

#include "engine/ragdoll/ActiveRagdoll.h"
#include "game/content/FartCPUMover.h"
#include "support/GameFixture.h"

namespace game {
namespace gametest {
namespace {

/// A rival waiting out a long start delay on a flat level, the player far off.
class RivalStanceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AddAsset("Levels/Waiting.json", R"({
 "template": "Levels/LevelBase", "name": "Waiting",
 "set": {
  "Stage/Front": {"position": {"x": 0, "y": 7, "z": -2}},
  "Stage/Back": {"position": {"x": 0, "y": 7, "z": 2}},
  "Respawn": {"position": {"x": -6, "y": 0.05, "z": 0}},
  "Player": {"position": {"x": -6, "y": 0.05, "z": 0}},
  "Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": 6, "y": 0.25, "z": 0}}]},
  "Gimics": {"children": [{"template": "LevelObjects/Rival", "name": "Guard", "position": {"x": 2, "y": 0.05, "z": 0},
                           "set": {".": {"FartCPUMover": {"startDelayDuration": 8}}}}]}
 }})");
    AddAsset("LevelTables/Waiting.json", R"({"levelsName": ["Waiting"], "playerParameterScriptable": "PlayerParameters/22",
 "_playerControl": "PlayerControls/PlayerControl19a", "fixedTimeStepDivisor": 120, "isSeamless": false,
 "isStrengthenFart": false, "controlType": 1})");
  }
  static engine::ActiveRagdoll& Guard() {
    auto* mover = levels().currentLevel()->GetComponentInChildren<FartCPUMover>(true);
    if (!mover) throw std::runtime_error("no rival in the level");
    return *mover->GetComponent<engine::ActiveRagdoll>();
  }
  static float Height(engine::ActiveRagdoll& ragdoll, const char* muscle) {
    return ragdoll.FindMuscle(muscle)->body()->position().y;
  }
};

/// Until its first push a rival stands in its idle pose: not slumped on the
/// floor, where its body would be a ramp for the player, and not with its
/// arms stretched out as the ragdoll was built.
TEST_F(RivalStanceTest, AWaitingRivalStandsInItsIdlePose) {
  Run run;
  run.levelTable = "Waiting";
  StartPlaying(run);
  float lowestHead = 10, highestHand = -10;
  for (int i = 0; i < 180; ++i) {
    Frames(1);
    engine::ActiveRagdoll& guard = Guard();
    lowestHead = std::min(lowestHead, Height(guard, "Head"));
    highestHand = std::max(highestHand, Height(guard, "LeftHand") - Height(guard, "Chest"));
  }
  EXPECT_GT(lowestHead, 1.3f) << "the rival slumped while it waited";
  EXPECT_LT(highestHand, -0.2f) << "the rival's arms are held out level with its chest";
}

}  // namespace
}  // namespace gametest
}  // namespace game
