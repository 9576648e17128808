#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "engine/camera/CameraBrain.h"
#include "engine/core/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/framework/GoalPointer.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/UIHandler.h"
#include "support/GameFixture.h"

namespace game {

namespace {

using gametest::GameTest;

// The ad banner covers the bottom of the screen, and the start screen's shop
// the band above it; the start view must show the player above both, clear of
// the edges, and the goal it heads for there too, or the arrow toward it.
constexpr float kBanner = 0.09f;
constexpr float kMargin = 0.03f;

/// Every shipped table, found in the assets rather than listed here.
std::vector<std::string> ShippedTables() {
  std::vector<std::string> names;
  for (const std::string& path : engine::Resources::ListAll("LevelTables")) names.push_back(path.substr(path.find('/') + 1));
  return names;
}

class LevelFramingTest : public GameTest, public ::testing::WithParamInterface<std::string> {
 protected:
  /// Loads level `index` of the table and runs until its start view has settled:
  /// the camera blend into the level and the lens fitted to the screen.
  bool StartLevel(int index) {
    levels().currentLevelData = index;
    levels().SetLoadLevelFlag(0, 0, true);
    engine::Ref<engine::GameObject> old(levels().currentLevel() ? &levels().currentLevel()->gameObject() : nullptr);
    engine::ObjectId oldId = old.Id();
    bool started = RunUntil(
                       [&] {
                         LevelPrefab* now = levels().currentLevel();
                         auto state = gm().gameState();
                         return LevelStarted() && now && now->gameObject().GetInstanceID() != oldId &&
                                (state == State::Pause || state == State::Playing);
                       },
                       900) > 0;
    if (!started) return false;
    RunUntil([] {
      auto* brain = engine::CameraBrain::FindOnMainCamera();
      return !brain || !brain->IsBlending();
    }, 600);
    Frames(40);
    return true;
  }

  /// The top of what the start screen shows over the level's bottom: the
  /// banner, and the shop's buttons and label while they show.
  static float CoveredBottom() {
    float top = kBanner;
    UIHandler& hud = ui();
    std::vector<engine::Component*> shop = {hud.FartForceButton(), hud.FartIntervalButton(), hud.FartRangeButton()};
    if (hud.tapToStartRect) shop.push_back(hud.tapToStartRect->GetComponent<engine::RectTransform>());
    for (engine::Component* part : shop) {
      if (!part || !part->gameObject().activeInHierarchy()) continue;
      engine::Vector3 corners[4];
      part->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
      top = std::max(top, corners[1].y / static_cast<float>(engine::Screen::height()));
    }
    return top;
  }

  /// What of `what` at `world` falls outside the free part of the screen; empty when inside.
  static std::string Outside(const std::string& what, const engine::Vector3& world) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return "no main camera";
    engine::Vector3 v = camera->WorldToViewportPoint(world);
    float bottom = CoveredBottom();
    bool inside = v.z > 0 && v.x >= kMargin && v.x <= 1 - kMargin && v.y >= bottom + kMargin && v.y <= 1 - kMargin;
    if (inside) return "";
    return fmt::format("{} at ({:.1f}, {:.1f}) is seen at ({:.2f}, {:.2f}) of the screen, outside the part above "
                       "the banner and the shop (up to {:.2f})",
                       what, world.x, world.y, v.x, v.y, bottom);
  }
};

TEST_P(LevelFramingTest, EveryLevelStartsWithThePlayerAboveTheBannerAndItsGoalInViewOrPointedAt) {
  Run run;
  run.levelTable = GetParam();
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0) << "the first level never started";
  const std::vector<std::string> names = levels().levelsName();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    SCOPED_TRACE("LevelTables/" + GetParam() + ": " + names[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(StartLevel(i)) << "the level never started";
    PlayerMain& p = player();
    ASSERT_TRUE(p.spineRigidbody);
    engine::Vector3 spine = p.spineRigidbody->position();
    EXPECT_EQ(Outside("the player", spine), "");
    engine::Transform* goal = levels().currentLevel()->NearestOpenGoal(spine);
    ASSERT_TRUE(goal) << "no goal to frame";
    std::string outside = Outside("the goal \"" + goal->name() + "\"", goal->position());
    if (outside.empty()) continue;
    GoalPointer& pointer = *ui().goalPointer;
    ASSERT_TRUE(pointer.isShown()) << outside << ", and no arrow points at it";
    engine::Transform& arrow = pointer.arrow->transform();
    engine::Vector2 toGoal = glm::normalize(engine::Vector2(engine::Camera::main()->WorldToScreenPoint(goal->position())) -
                                            engine::Vector2(arrow.position()));
    EXPECT_GT(glm::dot(engine::Vector2(arrow.right()), toGoal), 0.9f) << outside << ", and the arrow points elsewhere";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTables, LevelFramingTest, ::testing::ValuesIn(ShippedTables()),
                         [](const auto& info) { return info.param; });

}  // namespace

}  // namespace game
