#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Collider;
}

namespace game {

/// A box that punches a boxing glove out along a line at an interval
/// (opening its lids first, when it has both) and pulls it back. The glove
/// is live only during the punch.
class GlobeBox : public engine::Behaviour, public IManualUpdate, public IManualStart {
 public:
  engine::Ref<engine::Collider> globeCollider;
  engine::Ref<engine::Transform> shootPoint;
  engine::Ref<engine::Transform> waitPoint;
  engine::Ref<engine::Transform> backPoint;
  float shootDuration = 0.15f;
  float beforeShootWaitDuration = 0.3f;
  float punchInterval = 2;
  float startDelayDuration = 0;
  engine::Ref<engine::Transform> leftLidTransform;
  engine::Ref<engine::Transform> rightLidTransform;
  float closeLidDuration = 0.2f;
  REFLECT(globeCollider, shootPoint, waitPoint, backPoint, shootDuration, beforeShootWaitDuration, punchInterval,
          startDelayDuration, leftLidTransform, rightLidTransform, closeLidDuration)

  // Run-time state.
  float startDelayCounter = 0;
  float intervalCounter = 0;
  bool isPunching = false;
  engine::Sequence _sequence;

  void ManualStart() override;
  void ManualUpdate() override;

 private:
  void Punch();
  void SetGlove(bool on);
};

}  // namespace game
