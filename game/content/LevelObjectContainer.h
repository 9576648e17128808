#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "game/framework/ManualInterfaces.h"

/// A container of level objects: finds the objects under it once, starts them
/// and drives them whenever the level root drives the container. Level objects
/// receive no engine frame callbacks; this is how they run.
class LevelObjectContainer : public engine::Behaviour {
 public:
  /// Gathers the level objects under this container (inactive ones included,
  /// depth first) and starts them, in that order.
  void Init();
  void ManualUpdate();
  void ManualFixedUpdate();

  std::size_t updatedCount() const { return updates_.size(); }
  std::size_t fixedUpdatedCount() const { return fixedUpdates_.size(); }

 private:
  std::vector<engine::Ref<IManualUpdate>> updates_;
  std::vector<engine::Ref<IManualFixedUpdate>> fixedUpdates_;
};

/// Holds the level's goals: what is placed under it decides how the level is won.
class GameClearFlagsParent : public LevelObjectContainer {};
/// Holds the level's failures: what is placed under it decides how the level is lost.
class GameOverFlagsParent : public LevelObjectContainer {};
/// Moving level objects that neither win nor lose the level.
class Gimics : public LevelObjectContainer {};
