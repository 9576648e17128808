/*
 * Checks which colour palette a stage picks and how it is painted onto the stage's renderers. The
 * palette choice is tested on a bare StageLook with no assets. The fixture tests instantiate the
 * stage template from the source assets and read the colours back from the renderers' shared
 * materials, so they also cover the template's references and the palette data.
 */
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/StageLook.h"
#include "support/EngineFixture.h"

namespace game {

namespace {

using engine::Color;

class StageLookTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must come before Stage() and LoadData, because both name their assets by a path relative to
    // this root.
    engine::Resources::SetRoot(FARTGAME_SOURCE_ASSETS_DIR);
  }
  // Each call adds a new copy to the scene. The result is null when the template has no root
  // object or the root carries no StageLook, so callers assert on it first.
  StageLook* Stage() {
    auto result = engine::Instantiate(scene(), "Stages/Stage");
    return result.root ? result.root->GetComponent<StageLook>() : nullptr;
  }
  static Color ColorOf(const engine::Ref<engine::Renderer>& r, const char* property) {
    return r->sharedMaterial()->GetColor(property);
  }
};

// Alpha is not compared.
void ExpectColor(const Color& actual, const Color& expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-3);
  EXPECT_NEAR(actual.g, expected.g, 1e-3);
  EXPECT_NEAR(actual.b, expected.b, 1e-3);
}

TEST(StageLookPalette, GroupsOfLevelsShareAPaletteAndTheCampaignRepeats) {
  StageLook look;
  look.campaign = {"A", "B", "C"};
  look.levelsPerPalette = 10;
  struct Case {
    int level;
    const char* palette;
  };
  // Level 29 is in group 2, which is C; level 30 is in group 3, which wraps round to A. A negative
  // level must still land on the first palette.
  for (Case c : {Case{0, "A"}, Case{9, "A"}, Case{10, "B"}, Case{29, "C"}, Case{30, "A"}, Case{-3, "A"}}) {
    EXPECT_EQ(look.PalettePathFor(c.level), c.palette) << "level " << c.level;
  }
  look.levelsPerPalette = 0;  // a broken group size still picks, one level per palette
  // With groups of one, level 4 is group 4, and 4 mod 3 is 1, hence B.
  EXPECT_EQ(look.PalettePathFor(4), "B");
  look.palette.path = "Mine";
  EXPECT_EQ(look.PalettePathFor(10), "Mine") << "a level's own palette wins";
  StageLook bare;
  EXPECT_EQ(bare.PalettePathFor(3), "");
}

TEST_F(StageLookTest, EveryCampaignPaletteLoadsAndPaintsTheStage) {
  StageLook* look = Stage();
  ASSERT_NE(look, nullptr);
  ASSERT_FALSE(look->campaign.empty());
  for (const std::string& path : look->campaign) {
    SCOPED_TRACE(path);
    auto palette = engine::Resources::LoadData<StagePalette>(path);
    ASSERT_NE(palette, nullptr);
    // The same stage takes every palette in turn, so a colour left over from the previous one is
    // noticed wherever the two differ.
    look->Apply(*palette);
    ExpectColor(ColorOf(look->sky, "_GradientColor"), palette->skyTop);
    ExpectColor(ColorOf(look->sky, "_Color"), palette->skyHorizon);
    ExpectColor(ColorOf(look->ground, "_PatternColor"), palette->groundChecks);
    ASSERT_FALSE(look->walls.empty());
    ExpectColor(ColorOf(look->walls.back(), "_Color"), palette->wall);
    ASSERT_FALSE(look->clouds.empty());
    ExpectColor(ColorOf(look->clouds.back(), "_Color"), palette->cloud);
  }
  EXPECT_EQ(CountLines(engine::LogLevel::Error), 0);
}

TEST_F(StageLookTest, PaintingOneStageLeavesAnotherAlone) {
  StageLook* first = Stage();
  StageLook* second = Stage();
  ASSERT_TRUE(first && second);
  // Both stages come from one template and could share materials, so the second one's colour is
  // saved before the first is painted.
  Color before = ColorOf(second->ground, "_Color");
  StagePalette night;
  night.ground = {0.1f, 0.2f, 0.3f, 1};
  first->Apply(night);
  ExpectColor(ColorOf(first->ground, "_Color"), night.ground);
  ExpectColor(ColorOf(second->ground, "_Color"), before);
}

TEST_F(StageLookTest, AMissingPaletteIsLoggedAndTheStageKeepsItsColours) {
  StageLook* look = Stage();
  ASSERT_NE(look, nullptr);
  Color before = ColorOf(look->ground, "_Color");
  look->palette.path = "Palettes/NoSuchPalette";
  // The stage's own path wins over the campaign, so Start is sure to ask for the missing palette.
  look->Start();
  EXPECT_TRUE(Logged("NoSuchPalette"));
  ExpectColor(ColorOf(look->ground, "_Color"), before);
}

}  // namespace

}  // namespace game
