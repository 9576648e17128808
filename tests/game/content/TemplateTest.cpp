#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/content/LevelObjectFixture.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class LevelObjectTemplateTest : public LevelObjectTest, public ::testing::WithParamInterface<std::string> {};

// Every template a designer places builds without a fault, and its references
// land (a wrong path would leave a reference empty and log the path).
TEST_P(LevelObjectTemplateTest, BuildsCleanly) {
  auto made = engine::Instantiate(scene(), GetParam());
  ASSERT_NE(made.root, nullptr) << GetParam();
  for (const auto& e : made.errors) ADD_FAILURE() << e;
  Frames(2);
}

/// Every template in the folders designers place from, as it ships; a new
/// one is under test as soon as it is added.
std::vector<std::string> PlacedTemplates() {
  std::vector<std::string> all;
  for (const char* folder : {"LevelObjects", "Effects", "PlayerComponents/Farts"}) {
    for (auto& path : engine::Resources::ListAll(folder)) all.push_back(path);
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, LevelObjectTemplateTest, ::testing::ValuesIn(PlacedTemplates()),
    [](const auto& info) {
      std::string name = info.param;
      for (char& c : name) {
        if (c == '/') c = '_';
      }
      return name;
    });

}  // namespace

}  // namespace game
