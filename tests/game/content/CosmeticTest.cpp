/*
 * Checks which background colour a level table gets, which virtual camera stays on, and how the
 * bonus counter picks a layout, shows its icons and announces a bonus stage. The table name and
 * the game state are fixture fields that the behaviours read, so a test sets them before the call
 * or frame that depends on them. Counts are written straight into the counter instead of being
 * earned by pickups.
 */
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/content/BackGroundColorController.h"
#include "game/content/BonusStageController.h"
#include "game/content/CameraTester.h"
#include "game/content/LevelObjectFixture.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class CosmeticTest : public LevelObjectTest {
 protected:
  // The tag marks this as the main camera; the sky behaviour has to find it by itself, since the
  // test does not hand it over.
  engine::Camera& MainCamera() {
    auto& o = Object("Main Camera", {0, 0, -10});
    o.SetTag("MainCamera");
    return o.AddComponent<engine::Camera>();
  }
};

struct SkyCase {
  const char* table;
  engine::Color expected;
};
class SkyTest : public CosmeticTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyTest, FirstMatchingSetElseTheSceneColour) {
  engine::Camera& camera = MainCamera();
  levelTable = GetParam().table;
  auto& sky = Object("Sky").AddComponent<BackGroundColorController>();
  sky.targetColor = {0.1f, 0.2f, 0.3f, 1};
  // "25" is listed twice, red first and blue last, so its case also fixes that the first match
  // wins. "GunSprint" is not listed and falls back to targetColor.
  sky.colorSets = {{"25", {1, 0, 0, 1}}, {"32c", {0, 1, 0, 1}}, {"25", {0, 0, 1, 1}}};
  sky.ManualStart();
  EXPECT_EQ(camera.backgroundColor.r, GetParam().expected.r);
  EXPECT_EQ(camera.backgroundColor.g, GetParam().expected.g);
  EXPECT_EQ(camera.backgroundColor.b, GetParam().expected.b);
}

INSTANTIATE_TEST_SUITE_P(Tables, SkyTest,
                         ::testing::Values(SkyCase{"25", {1, 0, 0, 1}}, SkyCase{"32c", {0, 1, 0, 1}},
                                           SkyCase{"GunSprint", {0.1f, 0.2f, 0.3f, 1}}));

TEST_F(CosmeticTest, CameraTesterKeepsTheLastCameraNamedElevenElseTheFirst) {
  auto& rig = Object("Rig");
  auto& a = Object("CamA", {}, &rig).AddComponent<engine::VirtualCamera>();
  // A name counts when it contains "11", not when it ends with or equals it: Cam11 and Cam110 both
  // match, and the later one replaces the earlier.
  auto& b = Object("Cam11", {}, &rig).AddComponent<engine::VirtualCamera>();
  auto& c = Object("Cam110", {}, &rig).AddComponent<engine::VirtualCamera>();
  auto& tester = rig.AddComponent<CameraTester>();
  tester.Init();
  EXPECT_EQ(tester.ActiveCamera.Get(), &c);
  EXPECT_FALSE(a.gameObject().activeSelf());
  EXPECT_FALSE(b.gameObject().activeSelf());
  EXPECT_TRUE(c.gameObject().activeSelf());

  auto& plain = Object("Plain");
  // No name here contains "11", so the first camera stays on and the other is switched off.
  auto& first = Object("First", {}, &plain).AddComponent<engine::VirtualCamera>();
  auto& second = Object("Second", {}, &plain).AddComponent<engine::VirtualCamera>();
  auto& keeper = plain.AddComponent<CameraTester>();
  keeper.Init();
  EXPECT_EQ(keeper.ActiveCamera.Get(), &first);
  EXPECT_FALSE(second.gameObject().activeSelf());
}

class BonusTest : public CosmeticTest {
 protected:
  // Builds one layout per entry of `versions`, each with `icons` images, and sets the bonus
  // threshold to the same number, so a full row of icons means a bonus stage. Init is left to the
  // caller.
  BonusStageController& MakeCounter(std::vector<int> versions, int icons) {
    auto& hud = Object("HUD");
    auto& counter = hud.AddComponent<BonusStageController>();
    for (std::size_t i = 0; i < versions.size(); ++i) {
      HamburgerUIInfo info;
      info.version = versions[i];
      auto& layout = Object("Layout" + std::to_string(i), {}, &hud);
      info.UIsParent = &layout;
      for (int k = 0; k < icons; ++k) {
        info.hamburgerImages.emplace_back(&Object("Icon" + std::to_string(k), {}, &layout).AddComponent<engine::Image>());
      }
      counter.hamburgerUIInfos.push_back(info);
    }
    counter.setBonusStageVersions = {"25"};
    counter.toBonusHamburgerAmount = icons;
    counter.bonusStageText = &Object("BonusText", {}, &hud).AddComponent<engine::Text>();
    return counter;
  }
};

TEST_F(BonusTest, OnlyAVersionEightLayoutOfAListedTableIsUsed) {
  // Layout 0 fails on its version and layout 2 because layout 1 matched before it, so the active
  // index is 1.
  BonusStageController& counter = MakeCounter({3, 8, 8}, 3);
  counter.Init();
  ASSERT_TRUE(counter.isBonusStageTable);
  EXPECT_EQ(*counter.activeHamburgerUIInfo, 1u);
  EXPECT_FALSE(counter.hamburgerUIInfos[0].UIsParent->activeSelf());
  EXPECT_TRUE(counter.hamburgerUIInfos[1].UIsParent->activeSelf());
  EXPECT_FALSE(counter.hamburgerUIInfos[2].UIsParent->activeSelf());
  for (auto& icon : counter.hamburgerUIInfos[1].hamburgerImages) EXPECT_FALSE(icon->gameObject().activeSelf());
  EXPECT_FALSE(counter.bonusStageText->gameObject().activeSelf());

  levelTable = "32c";
  // This counter does have a version 8 layout, so the table name by itself turns it off; with no
  // active layout, the icon position falls back to the origin.
  BonusStageController& unlisted = MakeCounter({8}, 3);
  unlisted.Init();
  EXPECT_FALSE(unlisted.isBonusStageTable);
  EXPECT_EQ(unlisted.GetNextHamburgerUIWorldPosition(), engine::Vector3(0, 0, 0));
}

TEST_F(BonusTest, AnnouncesOnlyWhilePlaying) {
  BonusStageController& counter = MakeCounter({8}, 2);
  counter.Init();
  // Two of two icons reaches the threshold, so the judgement turns the flag on.
  counter.gotHamburgerAmount = 2;
  counter.JudgeIsBonusStage();
  EXPECT_TRUE(counter.isBonusStage);
  gameState = GameManager::GameState::Pause;
  // While paused the announcement waits: the count is kept, and the first playing frame resets it
  // to 0 and shows the text.
  Frames(2);
  EXPECT_EQ(counter.gotHamburgerAmount, 2);
  gameState = GameManager::GameState::Playing;
  Frames(1);
  EXPECT_EQ(counter.gotHamburgerAmount, 0);
  EXPECT_TRUE(Logged("Play Bonus Stage"));
  EXPECT_TRUE(counter.bonusStageText->gameObject().activeSelf());
  // Waits 2.4 s plus 0.2 s of slack, 2.6 s in all, by which time the text must be hidden again.
  Seconds(8 * 0.3f + 0.2f);
  EXPECT_FALSE(counter.bonusStageText->gameObject().activeSelf());
}

TEST_F(BonusTest, CheckUIShowsTheCountedIcons) {
  BonusStageController& counter = MakeCounter({8}, 3);
  counter.Init();
  // With a count of 2, icons 0 and 1 come on and icon 2 stays off.
  counter.gotHamburgerAmount = 2;
  counter.CheckUI();
  auto& icons = counter.hamburgerUIInfos[0].hamburgerImages;
  EXPECT_TRUE(icons[0]->gameObject().activeSelf());
  EXPECT_TRUE(icons[1]->gameObject().activeSelf());
  EXPECT_FALSE(icons[2]->gameObject().activeSelf());
}

}  // namespace

}  // namespace game
