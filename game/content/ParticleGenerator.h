#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "game/framework/ManualInterfaces.h"

namespace game {

class FartDieBehavior;
class BlowOffObject;

/// Places a particle effect from a template under an object when the level
/// starts and hands it to the object's knock-out or blow-away behaviour.
class ParticleGenerator : public engine::Behaviour, public IManualStart {
 public:
  engine::TemplateRef particleSystem;
  bool isDisableOnStart = false;
  engine::Ref<engine::Transform> particleParent;
  engine::Vector3 particleLocalPosition{0, 0, 0};
  engine::Vector3 particleLocalRotation{0, 0, 0};
  engine::Vector3 particleLocalScale{1, 1, 1};
  engine::Ref<FartDieBehavior> _fartDieBehavior;
  engine::Ref<BlowOffObject> _blowOffObject;
  REFLECT(particleSystem, isDisableOnStart, particleParent, particleLocalPosition, particleLocalRotation,
          particleLocalScale, _fartDieBehavior, _blowOffObject)

  void ManualStart() override;
  /// The effect made by the last start, or null.
  engine::GameObject* created() const { return created_.Get(); }

 private:
  engine::Ref<engine::GameObject> created_;
};

}  // namespace game
