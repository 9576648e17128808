/*
 * Plays short levels built in memory and checks what the camera shows of the player, the goal and
 * the goal arrow. StartInPause writes the level and table assets, runs the game until it pauses on
 * the start screen and lets the view settle; TapToPlay relies on that pause and starts play. The
 * tests then sample viewport positions, the character's share of the screen and the reserved
 * bottom band, where 0 to 1 spans the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/framework/CameraController.h"
#include "game/content/ToiletGoal.h"
#include "game/framework/GoalPointer.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// A table that frames its levels from the player and the goal, with the
/// start screen's shop: one level whose goal stands high at the far end of
/// the stage, one whose goal is a short hop away.
class FollowFramingTest : public GameTest {
 protected:
  // The names in levels are spliced into a JSON array as they are, so each must come with its
  // quotes and the commas between them.
  void StartInPause(const std::string& levels) {
    // Builds a pad on a stand: the block is centred at half of top and scaled to it, with the pad
    // 0.25 above. For top = 12 the block's centre is at 6 and the pad at 12.25.
    auto padLevel = [](float x, float top) {
      return R"({"template": "Levels/LevelBase", "name": "L", "set": {
        "Clear": {"children": [{"template": "Levels/Parts/GoalPad", "name": "Goal", "position": {"x": )" +
             std::to_string(x) + R"(, "y": )" + std::to_string(top + 0.25f) + R"(, "z": 0}}]},
        "Gimics": {"children": [{"template": "Levels/Parts/Block", "name": "Stand", "position": {"x": )" +
             std::to_string(x) + R"(, "y": )" + std::to_string(top / 2) + R"(, "z": 0}, "scale": {"x": 3, "y": )" +
             std::to_string(top) + R"(, "z": 4}}]}}})";
    };
    AddAsset("Levels/Framing/Far.json", padLevel(10, 12));
    AddAsset("Levels/Framing/Near.json", padLevel(-4, 1));
    AddAsset("Levels/Framing/Toilet.json", R"({"template": "Levels/LevelBase", "name": "L", "set": {
      "Clear": {"children": [{"template": "LevelObjects/ToiletGoal", "name": "Toilet", "position": {"x": 3, "y": 0, "z": 0}}]}}})");
    AddAsset("LevelTables/Framing.json", R"({"levelsName": [)" + levels + R"(],
      "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
      "isStrengthenFart": true, "isGoalGame": true, "controlType": 1, "outGameStates": "OutGameStates/Default",
      "followFraming": true})");
    Run run;
    run.levelTable = "Framing";
    Start(run);
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
    Frames(45);
  }

  /// Starts play with a tap on the sky, away from the shop.
  void TapToPlay() {
    Press({540.0f, 1700.0f});
    Frames(1);
    Release();
    Frames(1);
    ASSERT_EQ(gm().gameState(), State::Playing);
  }

  static CameraController& cameras() { return *gm().cameraController(); }
  static engine::Vector3 Viewport(const engine::Vector3& world) {
    return engine::Camera::main()->WorldToViewportPoint(world);
  }
  static engine::Vector3 Spine() { return player().spineRigidbody->position(); }
  // Looked up afresh on each call, from where the spine is now; it needs a loaded level with an
  // open goal.
  static engine::Vector3 Goal() { return levels().currentLevel()->NearestOpenGoal(Spine())->position(); }

  /// The character's world height, standing, from its colliders.
  static float StandingHeight() {
    // The box follows the pose, so it gives a standing height just while the character stands.
    // front() needs at least one collider.
    auto colliders = player().GetComponentsInChildren<engine::Collider>();
    engine::Bounds b = colliders.front()->bounds();
    for (auto* c : colliders) b.Encapsulate(c->bounds());
    return b.size().y;
  }
  /// What a character of `height` world units takes of the screen's height at the spine's place.
  static float ScreenShare(float height) {
    // Half the height is taken each way from the spine, so with a fixed height a change in the
    // result comes from the view or the spine's depth, not from the pose.
    return Viewport(Spine() + engine::Vector3(0, height * 0.5f, 0)).y -
           Viewport(Spine() - engine::Vector3(0, height * 0.5f, 0)).y;
  }
  /// The highest top of the shop's buttons, as a share of the screen's height.
  static float ButtonsTop() {
    float top = 0;
    for (engine::Button* button : {ui().FartForceButton(), ui().FartIntervalButton(), ui().FartRangeButton()}) {
      engine::Vector3 corners[4];
      button->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
      // Corner 1 is a top one; its y is in pixels here, so dividing by the screen's height makes
      // it comparable with viewport values.
      top = std::max(top, corners[1].y / static_cast<float>(engine::Screen::height()));
    }
    return top;
  }
};

TEST_F(FollowFramingTest, TheStartViewShowsThePlayerAboveTheShopAndPointsAtAFarGoal) {
  StartInPause(R"("Framing/Far")");
  float shop = ButtonsTop();
  // Guards the next checks: with the buttons missing or not laid out the top would be near 0, and
  // a player low on the screen would pass.
  ASSERT_GT(shop, 0.1f);
  engine::Vector3 v = Viewport(Spine());
  EXPECT_GT(v.y, shop) << "the player is under the shop";
  EXPECT_LT(v.y, 0.95f);
  EXPECT_GT(v.x, 0.02f);
  EXPECT_LT(v.x, 0.98f);
  engine::Vector3 goal = Viewport(Goal());
  ASSERT_TRUE(goal.x > 1 || goal.y > 0.9f) << "the far goal fits; the level no longer tests the arrow";
  EXPECT_TRUE(gm().uiHandler()->goalPointer->isShown());
}

TEST_F(FollowFramingTest, TheFirstTouchFindsTheScaleTheLevelOpenedAt) {
  StartInPause(R"("Framing/Far")");
  // Measured once and reused after the tap, so that the comparison sees zoom rather than a change
  // of pose.
  float height = StandingHeight();
  float startShare = ScreenShare(height);
  EXPECT_GE(startShare, cameras().minPlayerScreenHeight * 0.97f);
  TapToPlay();
  // Each of the 90 frames is checked, 1.5 s in all, since a zoom that returned in time would slip
  // past a check at the end.
  for (int frame = 0; frame < 90; ++frame) {
    Frames(1);
    ASSERT_NEAR(ScreenShare(height), startShare, startShare * 0.03f) << "the view zoomed " << frame << " frames after the tap";
  }
}

TEST_F(FollowFramingTest, OncePlayStartsTheCharacterReadsOnAPhoneAndAnArrowPointsAtTheGoalOutOfView) {
  StartInPause(R"("Framing/Far")");
  TapToPlay();
  Frames(90);
  EXPECT_GE(ScreenShare(StandingHeight()), cameras().minPlayerScreenHeight * 0.97f);
  engine::Vector3 spine = Viewport(Spine());
  EXPECT_GT(spine.y, 0.09f);
  EXPECT_LT(spine.y, 1.0f);

  engine::Vector3 goal = Viewport(Goal());
  ASSERT_TRUE(goal.x > 1 || goal.y > 0.9f) << "the far goal fits at this zoom; the level no longer tests the arrow";
  GoalPointer& pointer = *gm().uiHandler()->goalPointer;
  ASSERT_TRUE(pointer.isShown());
  engine::Transform& arrow = pointer.arrow->transform();
  engine::Vector3 goalOnScreen = engine::Camera::main()->WorldToScreenPoint(Goal());
  engine::Vector2 toGoal = glm::normalize(engine::Vector2(goalOnScreen) - engine::Vector2(arrow.position()));
  // The arrow points along its right axis; a dot product above 0.9 allows about 26 degrees of
  // error.
  EXPECT_GT(glm::dot(engine::Vector2(arrow.right()), toGoal), 0.9f) << "the arrow points away from the goal";
  engine::Vector2 at(arrow.position());
  EXPECT_TRUE(at.x > 0 && at.x < engine::Screen::width() && at.y > 0.09f * engine::Screen::height() &&
              at.y < engine::Screen::height())
      << "the arrow is off the play field at " << at.x << ", " << at.y;
}

TEST_F(FollowFramingTest, TheShopsBandIsGivenBackEasedWhenPlayStarts) {
  StartInPause(R"("Framing/Near")");
  float reserved = cameras().safeAreaBottom();
  EXPECT_GE(reserved, ButtonsTop());
  TapToPlay();
  std::vector<float> seen;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    seen.push_back(cameras().safeAreaBottom());
  }
  EXPECT_NEAR(seen.back(), cameras().playAreaMin.y, 1e-4f);
  // Counts frames strictly between the two end values, 0.01 clear of each. A snap would give none,
  // so ten or more shows a gradual change.
  int between = static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](float v) {
    return v < reserved - 0.01f && v > cameras().playAreaMin.y + 0.01f;
  }));
  EXPECT_GE(between, 10) << "the band snapped back instead of easing";
  // Sorted upwards when read from the end, so over time the band never grows back.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
}

TEST_F(FollowFramingTest, AGoalInViewGetsNoArrow) {
  StartInPause(R"("Framing/Near")");
  TapToPlay();
  Frames(60);
  engine::Vector3 goal = Viewport(Goal());
  ASSERT_TRUE(goal.x > 0 && goal.x < 1 && goal.y > 0.09f && goal.y < 0.9f);
  EXPECT_FALSE(gm().uiHandler()->goalPointer->isShown());
}

TEST_F(FollowFramingTest, ALevelThatArrivesDuringTheLastOnesResultComesInAboveTheShop) {
  StartInPause(R"("Framing/Near", "Framing/Far")");
  TapToPlay();
  Frames(30);
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  engine::ObjectId first = levels().currentLevel()->gameObject().GetInstanceID();
  // Levels are told apart by id, and the pointer is tested first because there may be no current
  // level between the two.
  ASSERT_GT(RunUntil([&] { return levels().currentLevel() && levels().currentLevel()->gameObject().GetInstanceID() != first; },
                     900),
            0);
  float shop = ButtonsTop();
  for (int frame = 0; frame < 60; ++frame) {
    // Tested before the frame runs, so the very frame the new level arrives in counts as well.
    ASSERT_GE(cameras().safeAreaBottom(), shop) << "frame " << frame << " of the new level, in state "
                                                << static_cast<int>(gm().gameState());
    Frames(1);
  }
  EXPECT_EQ(gm().gameState(), State::Pause);
}

TEST_F(FollowFramingTest, TheToiletThatTookThePlayerInHoldsTheViewUntilTheNextLevel) {
  // Two toilet levels in a row give the next level a goal of its own that the view could wrongly
  // settle on.
  StartInPause(R"("Framing/Toilet", "Framing/Toilet")");
  TapToPlay();
  ToiletGoal* toilet = levels().currentLevel()->GetComponentInChildren<ToiletGoal>();
  ASSERT_TRUE(toilet);
  // An unopened toilet takes nobody in, so the body is moved after the lid is open.
  ASSERT_GT(RunUntil([&] { return toilet->toiletState() == ToiletGoal::ToiletState::WaitingPlayer; }, 600), 0);
  // Into the bowl's trigger, body and all, as a flight into it would end.
  engine::Vector3 shift = toilet->transform().position() + engine::Vector3(0, 0.9f, 0) - Spine();
  for (engine::Rigidbody* body : player().GetComponentsInChildren<engine::Rigidbody>()) {
    body->SetPosition(body->position() + shift);
    body->SetVelocity(engine::Vector3(0.0f));
  }
  ASSERT_GT(RunUntilState(State::Complete, 30), 0) << "the toilet did not take the player in";
  engine::ObjectId level = levels().currentLevel()->gameObject().GetInstanceID();
  engine::Transform& goal = toilet->transform();
  std::vector<engine::Vector3> seen;
  while (levels().currentLevel() && levels().currentLevel()->gameObject().GetInstanceID() == level &&
         seen.size() < 600) {
    seen.push_back(Viewport(goal.position()));
    // The limp body, out of sight once swallowed, slides off as a ragdoll may.
    if (seen.size() > 45 && seen.size() < 75) {
      // Half a second of sideways pushing: a camera still following the body would move by about
      // 1.5 units and fail the drift check.
      for (engine::Rigidbody* body : player().GetComponentsInChildren<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3(3, 0, 0));
      }
    }
    Frames(1);
  }
  ASSERT_GT(seen.size(), 120u) << "the result was too short to watch";
  ASSERT_TRUE(levels().currentLevel());
  // Asked at once and again after 60 frames, so a goal settled on late is caught too.
  EXPECT_EQ(cameras().settledGoal(), nullptr) << "the next level opened on its toilet instead of its player";
  Frames(60);
  EXPECT_EQ(cameras().settledGoal(), nullptr) << "the next level opened on its toilet instead of its player";
  // Settled within the first second, and still for the rest of the result.
  for (std::size_t i = 60; i < seen.size(); ++i) {
    ASSERT_GT(seen[i].x, 0.1f) << "frame " << i << " of the result";
    ASSERT_LT(seen[i].x, 0.9f) << "frame " << i << " of the result";
    ASSERT_GT(seen[i].y, cameras().playAreaMin.y) << "frame " << i << " of the result";
    ASSERT_LT(seen[i].y, cameras().playAreaMax.y) << "frame " << i << " of the result";
    // Compared with the last view rather than the previous one, so a slow drift adds up and shows.
    ASSERT_LT(glm::distance(seen[i], seen.back()), 0.03f) << "the view still drifts at frame " << i << " of the result";
  }
}

}  // namespace
}  // namespace gametest

}  // namespace game
