/*
 * Colours a stage when it starts: Start finds the level index, PalettePathFor turns it into a
 * palette path, and Apply writes the loaded colours into the materials. Without a path the stage
 * quietly keeps its colours, while a path that fails to load is also logged. Renderers left
 * unassigned are skipped.
 */
#include "game/framework/StageLook.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"

namespace game {

REGISTER_COMPONENT(StageLook)

std::string StageLook::PalettePathFor(int levelIndex) const {
  if (!palette.empty()) return palette.path;
  if (campaign.empty()) return {};
  // A zero or negative setting counts as 1, which avoids dividing by zero.
  const int perGroup = levelsPerPalette > 0 ? levelsPerPalette : 1;
  const int groups = static_cast<int>(campaign.size());
  // With 10 levels per palette and 3 palettes, level 27 gives group 2, and level 30 gives 3 % 3 =
  // 0, the first again. A negative index also gets group 0.
  const int group = (levelIndex < 0 ? 0 : levelIndex / perGroup) % groups;
  return campaign[static_cast<std::size_t>(group)];
}

void StageLook::Start() {
  // Stays 0 when there is no manager to ask, so the stage then gets the first campaign palette
  // unless it names its own.
  int levelIndex = 0;
  if (GameManager* game = GameManager::instance()) {
    if (LevelManager* levels = game->LevelManager()) levelIndex = levels->currentLevelData;
  }
  std::string path = PalettePathFor(levelIndex);
  if (path.empty()) return;
  auto colours = engine::Resources::LoadData<StagePalette>(path);
  if (!colours) {
    engine::Log::Error("StageLook: no palette \"" + path + "\"; the stage keeps its own colours");
    return;
  }
  Apply(*colours);
}

namespace {

void Paint(const engine::Ref<engine::Renderer>& renderer, const char* property, const engine::Color& colour) {
  if (engine::Renderer* r = renderer.Get()) r->material().SetColor(property, colour);
}

}  // namespace

void StageLook::Apply(const StagePalette& colours) {
  // The sky material's base colour is the horizon; its gradient colour is the top.
  Paint(sky, "_Color", colours.skyHorizon);
  Paint(sky, "_GradientColor", colours.skyTop);
  Paint(ground, "_Color", colours.ground);
  Paint(ground, "_PatternColor", colours.groundChecks);
  Paint(ground, "_OutlineColor", colours.groundOutline);
  Paint(soil, "_Color", colours.soil);
  for (auto& wall : walls) {
    Paint(wall, "_Color", colours.wall);
    Paint(wall, "_PatternColor", colours.wallChecks);
  }
  for (auto& hill : hillsNear) Paint(hill, "_Color", colours.hillNear);
  for (auto& hill : hillsFar) Paint(hill, "_Color", colours.hillFar);
  for (auto& cloud : clouds) Paint(cloud, "_Color", colours.cloud);
}

}  // namespace game
