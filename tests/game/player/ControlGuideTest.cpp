/*
 * Plays levels frame by frame and checks two parts of the HUD: the finger guide, which teaches the
 * gesture while nobody touches, and the trail that follows a held pointer. A case may first add
 * its own level table as an asset, which has to exist before StartPlaying loads it by name. The
 * guide appears only after some time, so the cases about its look wait for its fingers to become
 * active and then read caption or positions. The trail is compared with the input provider's world
 * position.
 */
#include <fmt/format.h>

#include <algorithm>

#include "engine/platform/Screen.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerControlUI.h"
#include "game/player/PointerTrail.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

class ControlGuideTest : public GameTest {
 protected:
  // Polled from the first frame on, so a missing guide or finger parent counts as not shown
  // instead of crashing. It asks for activeInHierarchy because a switched-off ancestor hides the
  // fingers too.
  static bool FingersShown() {
    PlayerControlUI* guide = ui().playerControlUI.Get();
    return guide && guide->fingersParentTransform && guide->fingersParentTransform->gameObject().activeInHierarchy();
  }
  static engine::GameObject& Trail() { return ui()._pointerTrail->gameObject(); }
};

TEST_F(ControlGuideTest, AHoldHidesTheGuideUntilThreeSecondsWithoutATouch) {
  StartPlaying();
  // RunUntil gives -1 when the condition stays false up to the limit. At 60 frames a second, 400
  // frames are about 6.7 s, over twice the guide's interval.
  ASSERT_GT(RunUntil(FingersShown, 400), 0) << "the guide shows while nobody touches";
  Press({700, 1200});
  Frames(5);
  EXPECT_FALSE(FingersShown());
  Release();
  // Counted from the release, not from the press, since the touch is what holds the guide back.
  int frames = RunUntil(FingersShown, 400);
  // setTutorialInterval is 3 s in the game scene: 180 frames, give or take the frame of release.
  EXPECT_GE(frames, 179);
  EXPECT_LE(frames, 183);
}

// The table name serves as asset file name, as the run's level table and as the test's name
// suffix, so it must be unique and made of characters gtest accepts in names.
struct GuideCase {
  const char* table;
  const char* scheme;
  int controlType;
  const char* caption;
};
// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes, pointers included.
void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.table; }

class GuideTextTest : public ControlGuideTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideTextTest, EachSchemeTeachesItsOwnGesture) {
  const GuideCase& c = GetParam();
  // The raw string pieces join into one JSON object: the scheme lands inside quotes, the type
  // stays a bare number. The Drag case ends in "controlType": 1}.
  AddAsset(std::string("LevelTables/") + c.table + ".json",
           std::string(R"({"levelsName": ["Tutorial/Level1"], "playerParameterScriptable": "PlayerParameters/22",
             "_playerControl": ")") + c.scheme + R"(", "controlType": )" + std::to_string(c.controlType) + "}");
  Run run;
  run.levelTable = c.table;
  StartPlaying(run);
  ASSERT_GT(RunUntil(FingersShown, 400), 0);
  // The caption depends on both fields: OtherHold and Drag share a scheme but differ in type,
  // while Aim, Roll and OtherHold share type 2 but differ in scheme.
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

struct ScreenSize {
  int width, height;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class GuideOnScreenTest : public ControlGuideTest, public ::testing::WithParamInterface<ScreenSize> {};

// At 400 dpi resolution control renders below the screen's size, so the
// canvas changes scale after the guide has read its points.
TEST_P(GuideOnScreenTest, TheFingerSlidesFromEndToEndWholeOnTheScreen) {
  Run run;
  run.screenWidth = GetParam().width;
  run.screenHeight = GetParam().height;
  run.dpi = 400;
  StartPlaying(run);
  ASSERT_GT(RunUntil(FingersShown, 400), 0);
  PlayerControlUI& guide = *ui().playerControlUI;
  const PlayerControlUI::ControlTypeData* data = guide.currentControlTypeData();
  ASSERT_TRUE(data && data->fingerFirstPositionTransform && data->fingerMoveTargetTransform);
  // The start values exceed any distance on a screen, so the first visible finger replaces them.
  float nearFirst = 1e9f, nearTarget = 1e9f, slide = 0;
  std::vector<std::string> outside;
  for (int frame = 0; frame < 360; ++frame) {
    Frames(1);
    auto screen = engine::Vector2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    // Both ends are read again in each frame, because a change of canvas scale moves them.
    engine::Vector3 first = data->fingerFirstPositionTransform->position();
    engine::Vector3 target = data->fingerMoveTargetTransform->position();
    slide = glm::distance(first, target);
    for (engine::Transform* finger : {guide.fingerIdleParentTransform.Get(), guide.fingerTapParentTransform.Get()}) {
      // The idle and the tap finger are separate objects, and a hidden one must not count towards
      // the bounds or the distances.
      if (!finger->gameObject().activeInHierarchy()) continue;
      engine::Vector3 corners[4];
      finger->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
      // Corner 0 is the lower left and corner 2 the upper right, so for an upright rectangle these
      // two bound it. They are compared with pixels directly, which needs a canvas whose world
      // units are screen pixels.
      if (corners[0].x < 0 || corners[0].y < 0 || corners[2].x > screen.x || corners[2].y > screen.y) {
        outside.push_back(fmt::format("frame {}: {} from ({:.0f}, {:.0f}) to ({:.0f}, {:.0f}) on {:.0f}x{:.0f}", frame,
                                      finger->name(), corners[0].x, corners[0].y, corners[2].x, corners[2].y,
                                      screen.x, screen.y));
      }
      nearFirst = std::min(nearFirst, glm::distance(finger->position(), first));
      nearTarget = std::min(nearTarget, glm::distance(finger->position(), target));
    }
  }
  EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
  // With a slide of zero the limits below would be zero as well, and no distance could pass them.
  ASSERT_GT(slide, 0);
  // The tolerance scales with the slide measured in the last frame: for a slide of 300 pixels the
  // finger must come within 30 of each end.
  EXPECT_LT(nearFirst, 0.1f * slide) << "the finger never came back to the start of its slide";
  EXPECT_LT(nearTarget, 0.1f * slide) << "the finger never reached the end of its slide";
}

// Phones in portrait (tall and squat), a tablet and browser windows in landscape.
INSTANTIATE_TEST_SUITE_P(Sizes, GuideOnScreenTest,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}, ScreenSize{360, 640},
                                           ScreenSize{1080, 2400}, ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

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
  // Rules out an empty match, in which trail and pointer both sit at the origin.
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
  // The pointer moves from x = 400 to 590 in steps of 10, and the trail is checked after each one,
  // so even a single frame of it fails.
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
