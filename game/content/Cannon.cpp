/*
 * Clones a template ball at the start and after each interval, and destroys the clones that
 * outlive their lifetime. SimpleMoveRigidObject drives a body by setting its velocity anew at each
 * physics step, which overrides gravity and bounces.
 */
#include "game/content/Cannon.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace game {

REGISTER_COMPONENT(Cannon)
REGISTER_COMPONENT(SimpleMoveRigidObject)

void Cannon::Start() { Fire(); }

void Cannon::Update() {
  RetireOldBalls();
  fireIntervalCounter += engine::Time::deltaTime();
  if (fireIntervalCounter >= fireInterval) {
    // The overshoot is dropped, so a long frame gives one shot, not several.
    fireIntervalCounter = 0;
    Fire();
  }
}

engine::GameObject* Cannon::Fire() {
  engine::Rigidbody* ball = cannonBall.Get();
  if (!ball) return nullptr;
  engine::GameObject& source = ball->gameObject();
  engine::GameObject* parent = source.parentObject();
  auto made = engine::InstantiateJson(scene(), engine::SerializeTree(source), "Cannon " + gameObject().name(), parent);
  if (!made.root) return nullptr;
  // Placed before it is activated, so the ball does not first appear where the template stands.
  if (auto* at = firePoint.Get()) made.root->transform().SetPositionAndRotation(at->position(), at->rotation());
  made.root->SetActive(true);
  ++fired_;
  if (ballLifetime > 0) live_.push_back({made.root, 0.0f});
  return made.root;
}

void Cannon::RetireOldBalls() {
  float dt = engine::Time::deltaTime();
  std::erase_if(live_, [&](Fired& fired) {
    engine::GameObject* ball = fired.ball.Get();
    // A ball destroyed elsewhere just leaves the list.
    if (!ball) return true;
    fired.age += dt;
    if (fired.age < ballLifetime) return false;
    scene().Destroy(*ball);
    return true;
  });
}

void SimpleMoveRigidObject::FixedUpdate() {
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* body = rigidbody.Get()) body->SetVelocity(moveDirection * moveSpeed);
}

}  // namespace game
