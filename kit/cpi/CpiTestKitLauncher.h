#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// Put in a game's first scene: makes sure exactly one CPI test kit runs,
/// created from the kit's object template when the scene has none.
class CpiTestKitLauncher : public engine::Behaviour {
 public:
  static constexpr const char* kCpiKitTemplate = "Vexlo/HyperCasual/Prefabs/CpiKit";

  void Start() override;
  /// The kit the scene has or the one just created; null when the template
  /// could not be built.
  static class CpiTestKit* Launch(engine::Scene& scene);
};

}  // namespace Vexlo::HyperCasual
