#include "engine/ui/Text.h"
#include "game/player/PlayerControlUI.h"
#include "game/player/PointerTrail.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

class ControlGuideTest : public GameTest {
 protected:
  static bool FingersShown() {
    PlayerControlUI* guide = ui().playerControlUI.Get();
    return guide && guide->fingersParentTransform && guide->fingersParentTransform->gameObject().activeInHierarchy();
  }
  static engine::GameObject& Trail() { return ui()._pointerTrail->gameObject(); }
};

TEST_F(ControlGuideTest, AHoldHidesTheGuideUntilThreeSecondsWithoutATouch) {
  StartPlaying();
  ASSERT_GT(RunUntil(FingersShown, 400), 0) << "the guide shows while nobody touches";
  Press({700, 1200});
  Frames(5);
  EXPECT_FALSE(FingersShown());
  Release();
  int frames = RunUntil(FingersShown, 400);
  // setTutorialInterval is 3 s in the game scene: 180 frames, give or take the frame of release.
  EXPECT_GE(frames, 179);
  EXPECT_LE(frames, 183);
}

struct GuideCase {
  const char* table;
  const char* scheme;
  int controlType;
  const char* caption;
};
void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.table; }

class GuideTextTest : public ControlGuideTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideTextTest, EachSchemeTeachesItsOwnGesture) {
  const GuideCase& c = GetParam();
  AddAsset(std::string("LevelTables/") + c.table + ".json",
           std::string(R"({"levelsName": ["Tutorial/Level1"], "playerParameterScriptable": "PlayerParameters/22",
             "_playerControl": ")") + c.scheme + R"(", "controlType": )" + std::to_string(c.controlType) + "}");
  Run run;
  run.levelTable = c.table;
  StartPlaying(run);
  ASSERT_GT(RunUntil(FingersShown, 400), 0);
  EXPECT_EQ(ui().playerControlUI->tutorialText->text, c.caption);
}

// Aiming and rolling share the tap-and-hold guide; a scheme the scene has no
// caption of its own for falls back to the guide type's.
INSTANTIATE_TEST_SUITE_P(
    Schemes, GuideTextTest,
    ::testing::Values(GuideCase{"Aim", "PlayerControls/PlayerControl_GunSprint033", 2, "HOLD TO AIM,\nLET GO TO FIRE!"},
                      GuideCase{"Roll", "PlayerControls/PlayerControl_Korogarimasu", 2, "HOLD TO ROLL!"},
                      GuideCase{"OtherHold", "PlayerControls/PlayerControl19a", 2, "TAP & HOLD!"},
                      GuideCase{"Drag", "PlayerControls/PlayerControl19a", 1, "HOLD & DRAG TO FART!"}),
    [](const auto& info) { return std::string(info.param.table); });

TEST_F(ControlGuideTest, WithoutAGuideNothingShows) {
  AddAsset("LevelTables/NoGuide.json", R"({"levelsName": ["Tutorial/Level1"], "controlType": 0})");
  Run run;
  run.levelTable = "NoGuide";
  StartPlaying(run);
  EXPECT_EQ(RunUntil(FingersShown, 400), -1);
}

TEST_F(ControlGuideTest, TheTrailFollowsAHeldPointerOnlyForSchemesThatAskForIt) {
  Run run;
  run.levelTable = "LazyJump";
  StartPlaying(run);
  Frames(60);  // the camera has fitted its view to the screen and come to rest on the stage
  auto near = [](engine::Vector3 a, engine::Vector3 b) { return glm::distance(a, b) < 0.05f; };
  // The HUD reads the pointer phase a frame after the input provider wrote it.
  Press({400, 700});
  Frames(1);
  EXPECT_FALSE(Trail().activeSelf());
  Frames(1);
  ASSERT_TRUE(Trail().activeSelf());
  EXPECT_TRUE(near(Trail().transform().position(), input().worldInputPosition()));
  Move({600, 1000});
  Frames(2);
  EXPECT_TRUE(near(Trail().transform().position(), input().worldInputPosition()));
  EXPECT_GT(glm::length(input().worldInputPosition()), 0);
  Release();
  Frames(2);
  EXPECT_FALSE(Trail().activeSelf());

  // Hold and drag draws its aiming line instead.
  run.levelTable = "HoldAndDrag";
  Stop();
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Playing; }), 0);
  Press({400, 700});
  for (int i = 0; i < 20; ++i) {
    Move({400.0f + 10 * static_cast<float>(i), 700});
    Frames(1);
    EXPECT_FALSE(Trail().activeSelf());
  }
  Release();
}

}  // namespace
}  // namespace gametest

}  // namespace game
