/*
 * Paints the main camera's background with the colour set whose version equals the assigned level
 * table.
 */
#include "game/content/BackGroundColorController.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(BackGroundColorController)

void BackGroundColorController::ManualStart() {
  const std::string table = LevelServices::LevelTable();
  for (const ColorSet& set : colorSets) {
    if (set.version == table) {
      // The first match wins; without one targetColor keeps its stored value.
      targetColor = set.color;
      break;
    }
  }
  if (engine::Camera* camera = engine::Camera::main()) camera->backgroundColor = targetColor;
}

}  // namespace game
