/*
 * Finds the level's player at the start and passes the fixed and frame steps on to it; a level
 * without a player just skips them.
 */
#include "kit/cpi/sample/Level.h"

#include "engine/core/TypeRegistry.h"
#include "kit/cpi/sample/Main.h"
#include "kit/cpi/sample/Player.h"

namespace CpiSample {

REGISTER_COMPONENT_AS(Level, "CpiSample.Level")

::CpiSample::Player* Level::Player() const { return player_.Get(); }

void Level::ManualStart(Main& owner) {
  main = engine::Ref<Main>(&owner);
  // The full name is needed because the member function Player hides the class name in here.
  player_ = engine::Ref<::CpiSample::Player>(GetComponentInChildren<::CpiSample::Player>());
  if (auto* player = player_.Get()) player->ManualStart();
}

void Level::ManualFixedUpdate(float deltaTime, bool, engine::Vector2) {
  if (auto* player = player_.Get()) player->ManualFixedUpdate(deltaTime);
}

void Level::ManualUpdate(float deltaTime) {
  if (auto* player = player_.Get()) player->ManualUpdate(deltaTime);
}

}  // namespace CpiSample
