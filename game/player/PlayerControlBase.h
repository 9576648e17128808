#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Template.h"
#include "game/player/PlayerParameter.h"

namespace game {

class PlayerMain;
class InputProvider;

/// A control scheme: whether the pointer may start a fart, which way the body
/// is pushed, and what happens to the body around the push.
class PlayerControlBase : public engine::Behaviour {
 public:
  virtual bool drawLine() const { return false; }
  virtual bool setTrail() const { return false; }
  virtual void Reset() {}
  virtual bool JudgeIsAbleToFart() = 0;
  virtual void FartBehavior(const PlayerParameter& targetParameter) = 0;
  virtual void AfterFartBehavior(const PlayerParameter&) {}
  virtual void LandBehavior(const PlayerParameter&) {}
  virtual void ManualUpdate() {}
  virtual void ManualFixedUpdate() {}

 protected:
  static PlayerMain* Player();
  static InputProvider* Input();
  static bool InputIs(int inputType);
  static engine::Transform* Goal();

  /// Adds (d.x F, addYForce + d.y F, d.z F) to every upper body, less what
  /// would only press the character into a wall it touches.
  void PushUpperBody(const engine::Vector3& d, const PlayerParameter& p, engine::ForceMode mode) const;
  static void GoLimp(float muscleWeight);
  static void FirmUp(const PlayerParameter& p);
  /// Turns the upper bodies' right axes away from the pointer; returns the direction to it.
  static engine::Vector3 UpperBodyTurn(engine::Vector3 currentDirection);
  static void ExtrapolatedSetUp();
  static engine::Vector3 NormalizedOrZero(const engine::Vector3& v);
};

/// The three schemes that roll the character like a ball share their set-up
/// and the hold after landing.
class BallControlBase : public PlayerControlBase {
 public:
  engine::TemplateRef _sphereCollider;
  engine::ForceMode forceMode = engine::ForceMode::Force;
  engine::ForceMode torqueForceMode = engine::ForceMode::Force;
  float addTorqueForce = 10;
  float sphereColliderScale = 1;
  engine::PhysicMaterial physicMaterial;
  float muscleWeight = 0.3f;
  float keepPositionDuration = 0.5f;
  /// The world axes the upper bodies may not turn about (`RigidbodyConstraints`
  /// bits). Held about x and z they only slide; a scheme whose aim or roll
  /// comes from the spin leaves z free and holds y instead.
  int upperBodyConstraints = engine::RigidbodyConstraints::FreezeRotationX | engine::RigidbodyConstraints::FreezeRotationZ;
  REFLECT(_sphereCollider, forceMode, torqueForceMode, addTorqueForce, sphereColliderScale, physicMaterial,
          muscleWeight, keepPositionDuration, upperBodyConstraints)

 protected:
  void BallSetUp();
  /// `capRise` also caps the vertical speed at 2 while holding.
  void KeepPosition(bool capRise);
  /// Whether the goal lies to the right of the character; false without a goal.
  static bool GoalIsRight();

  bool isKeepPosition = false;
  float keepPositionCounter = 0;
  bool isRotate = false;
  float rotateCounter = 0;
};

}  // namespace game
