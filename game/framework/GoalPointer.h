#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class RectTransform;
}

namespace game {

/// An arrow at the edge of the play field that points toward the nearest open
/// goal while the camera cannot show it, so a player zoomed in on the
/// character still knows which way to fly.
class GoalPointer : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> arrow;
  /// Screen share kept between the arrow's tip and the edge of the play field.
  float edgeGap = 0.015f;
  /// How far inside the play field (a share of the screen) a goal must be to
  /// count as seen: one half cut off by the edge is easily missed.
  float seenInside = 0.04f;
  /// How far the arrow bobs toward the goal (a share of its length) and how often, per second.
  float bobAmount = 0.12f;
  float bobFrequency = 1.6f;
  REFLECT(arrow, edgeGap, seenInside, bobAmount, bobFrequency)

  void ManualUpdate();
  bool isShown() const;

 private:
  void Hide();
  float bobTime_ = 0;
};

}  // namespace game
