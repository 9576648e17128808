#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace engine {
class Renderer;
}

namespace game {

/// The colours of one stage's world, an asset under "Palettes/".
struct StagePalette {
  engine::Color skyTop{0.45f, 0.75f, 1.0f, 1};
  engine::Color skyHorizon{0.85f, 0.95f, 1.0f, 1};
  engine::Color ground{0.49f, 0.81f, 0.35f, 1};
  engine::Color groundChecks{0.42f, 0.74f, 0.3f, 1};
  engine::Color groundOutline{0.18f, 0.29f, 0.13f, 1};
  engine::Color soil{0.62f, 0.43f, 0.27f, 1};
  engine::Color wall{0.96f, 0.85f, 0.66f, 1};
  engine::Color wallChecks{0.92f, 0.8f, 0.6f, 1};
  engine::Color hillNear{0.56f, 0.83f, 0.5f, 1};
  engine::Color hillFar{0.7f, 0.88f, 0.72f, 1};
  engine::Color cloud{1, 1, 1, 1};
  REFLECT(skyTop, skyHorizon, ground, groundChecks, groundOutline, soil, wall, wallChecks, hillNear, hillFar, cloud)
};

/// Paints a stage's sky, ground, walls and backdrop from a palette: the one
/// the level names, or else the campaign's palette for the level's group
/// (`levelsPerPalette` levels share one, and the list repeats), so the world
/// changes as the player gets on. Only colours change.
class StageLook : public engine::Behaviour {
 public:
  engine::AssetRef<StagePalette> palette;
  std::vector<std::string> campaign;
  int levelsPerPalette = 10;
  engine::Ref<engine::Renderer> sky, ground, soil;
  std::vector<engine::Ref<engine::Renderer>> walls, hillsNear, hillsFar, clouds;
  REFLECT(palette, campaign, levelsPerPalette, sky, ground, soil, walls, hillsNear, hillsFar, clouds)

  void Start() override;

  /// The palette's resource path for a level index: the level's own, or the campaign's.
  std::string PalettePathFor(int levelIndex) const;
  void Apply(const StagePalette& colours);
};

}  // namespace game
