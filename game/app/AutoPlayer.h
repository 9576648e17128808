#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

/// Plays any level of any control scheme with the pointer alone: it reads the
/// level's goal and steers the character toward it, as a player's finger
/// would. For demos, level checks and benchmarks.
class AutoPlayer : public engine::Behaviour {
 public:
  void Update() override;

 private:
  void Press(engine::Vector2 screen);
  void Move(engine::Vector2 screen);
  void Release();
  void HoldAndDrag(const engine::Vector3& spine, const engine::Vector3& goal);
  void Gesture(const engine::Vector3& spine, const engine::Vector3& goal, int scheme);

  bool pressed_ = false;
  int framesInGesture_ = 0;
  int cooldown_ = 0;
  engine::Vector2 pressAt_{0, 0};
};
