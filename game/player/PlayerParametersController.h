#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/player/PlayerParameter.h"
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

class PlayerMain;
using Vexlo::HyperCasual::SoundPlayer;

/// Owns the normal and fever parameter sets between levels, applies upgrades,
/// and fits each level's character out before it plays.
class PlayerParametersController : public engine::Behaviour {
 public:
  engine::TemplateRef raycastColliderOrigin;
  engine::Ref<PlayerMain> target;
  engine::Ref<SoundPlayer> normal;
  engine::Ref<SoundPlayer> fever;
  REFLECT(raycastColliderOrigin, target, normal, fever)

  static constexpr const char* kFeverParameters = "PlayerParameters/bonus";
  static constexpr const char* kFartFolder = "PlayerComponents/Farts/";

  void Init();
  void SetPlayerParameters();
  void ChangePlayerParameter(float addFartForce, float addFartInterval, float addFartRange, engine::Vector2 addFartSize);
  engine::Routine CoSetPlayerParameters();

  const std::shared_ptr<PlayerParameter>& normalParameters() const { return _tmpPlayerParameters; }

 private:
  std::shared_ptr<PlayerParameter> SetOriginalParameters();

  engine::Ref<PlayerMain> beforeTarget;
  std::shared_ptr<PlayerParameter> _tmpPlayerParameters;
  std::shared_ptr<const PlayerParameterScriptable> _tmpFeverParameters;
};

/// On each fart-cloud template: where, relative to the lowest upper body, the cloud sits.
class FartType : public engine::Component {
 public:
  engine::Vector3 setPosition{0, 0, 0};
  REFLECT(setPosition)
};

/// A marker on character templates.
class PlayerSetUpper : public engine::Component {};

}  // namespace game
