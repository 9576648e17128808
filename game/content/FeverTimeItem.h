#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"
#include "game/player/Sensors.h"

namespace engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

/// The pick-up's look for one sound-and-feel version.
struct GetHamburgerParameters {
  int version = 0;
  float moveSpeed = 10;
  float getHamburgerSCaleDuration = 0.2f;
  REFLECT(version, moveSpeed, getHamburgerSCaleDuration)
};

/// A hamburger: touched by the player's item sensor it plays its effect and
/// disappears, and the player switches to fever propulsion.
class FeverTimeItem : public engine::Behaviour, public Item, public IManualUpdate {
 public:
  /// The version whose parameters the pick-up uses.
  static constexpr int kActiveVersion = 8;

  engine::Ref<engine::Transform> itemTransform;
  engine::Ref<engine::ParticleSystem> sparkleEffect;
  engine::Ref<engine::ParticleSystem> getEffect;
  engine::Ref<engine::Collider> _collider;
  std::vector<GetHamburgerParameters> getHamburgerParameters;
  float changeOutlineColorLimit = 0.9f;
  float changeOutlineColorSpeed = 1;
  engine::Color outLineColor{0, 0, 0, 1};
  engine::Vector3 rotateSpeed{0, 200, 0};
  REFLECT(itemTransform, sparkleEffect, getEffect, _collider, getHamburgerParameters, changeOutlineColorLimit,
          changeOutlineColorSpeed, outLineColor, rotateSpeed)

  // Run-time state.
  std::optional<GetHamburgerParameters> activeGetHamburgerParameters;
  std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;
  engine::Ref<Vexlo::HyperCasual::SoundPlayer> _soundPlayer;

  /// Keeps the item only where the level asks for this very burger.
  void Init(bool isSet, const std::optional<std::string>& targetBurger);
  void DoGetItemBehavior() override;
  void ManualUpdate() override;
  /// One step of the outline's colour cycle by `d`.
  void AdvanceOutlineColor(float d);
};

}  // namespace game
