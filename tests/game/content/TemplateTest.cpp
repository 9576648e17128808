#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/content/LevelObjectFixture.h"

using contenttest::LevelObjectTest;

namespace {

class LevelObjectTemplateTest : public LevelObjectTest, public ::testing::WithParamInterface<const char*> {};

// Every template a designer places builds without a fault, and its references
// land (a wrong path would leave a reference empty and log the path).
TEST_P(LevelObjectTemplateTest, BuildsCleanly) {
  auto made = engine::Instantiate(scene(), GetParam());
  ASSERT_NE(made.root, nullptr) << GetParam();
  for (const auto& e : made.errors) ADD_FAILURE() << e;
  Frames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, LevelObjectTemplateTest,
    ::testing::Values("LevelObjects/Rival", "LevelObjects/Bystander", "LevelObjects/Boxer", "LevelObjects/Kisser",
                      "LevelObjects/Runner", "LevelObjects/PullZone", "LevelObjects/Shark", "LevelObjects/ToiletGoal",
                      "LevelObjects/Toilet", "LevelObjects/BlowAwayProp", "LevelObjects/Torch", "LevelObjects/Hazard",
                      "LevelObjects/HazardEmitter", "LevelObjects/Reflector", "LevelObjects/FeverHamburger",
                      "LevelObjects/GloveBox", "LevelObjects/IntervalNozzle", "LevelObjects/Cannon",
                      "LevelObjects/RubberCup", "LevelObjects/Chain", "Effects/Sick", "Effects/Light", "Effects/Bite",
                      "Effects/Hit", "Effects/Sparkle", "Effects/RivalFart", "Effects/Spray",
                      "PlayerComponents/Farts/15"),
    [](const auto& info) {
      std::string name = info.param;
      for (char& c : name) {
        if (c == '/') c = '_';
      }
      return name;
    });

}  // namespace
