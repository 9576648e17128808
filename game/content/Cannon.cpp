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
  RemoveSpentBalls();
  fireIntervalCounter += engine::Time::deltaTime();
  if (fireIntervalCounter >= fireInterval) {
    fireIntervalCounter = 0;
    Fire();
  }
}

void Cannon::RemoveSpentBalls() {
  const float dt = engine::Time::deltaTime();
  std::erase_if(balls_, [&](Ball& b) {
    engine::GameObject* ball = b.ball.Get();
    if (!ball) return true;
    b.age += dt;
    engine::Vector3 at = ball->transform().position();
    // Moving at a small part of its own speed: something stands in its way.
    bool stopped = b.speed > 0 && glm::distance(at, b.last) < 0.25f * b.speed * dt;
    b.blocked = stopped ? b.blocked + dt : 0;
    b.last = at;
    if (ball->activeSelf() && b.age < ballLifetime && b.blocked < blockedLifetime) return false;
    scene().Destroy(*ball);
    return true;
  });
}

engine::GameObject* Cannon::Fire() {
  engine::Rigidbody* ball = cannonBall.Get();
  if (!ball) return nullptr;
  engine::GameObject& source = ball->gameObject();
  engine::GameObject* parent = source.parentObject();
  auto made = engine::InstantiateJson(scene(), engine::SerializeTree(source), "Cannon " + gameObject().name(), parent);
  if (!made.root) return nullptr;
  if (auto* at = firePoint.Get()) made.root->transform().SetPositionAndRotation(at->position(), at->rotation());
  made.root->SetActive(true);
  ++fired_;
  Ball fired;
  fired.ball = made.root;
  fired.last = made.root->transform().position();
  if (auto* mover = made.root->GetComponent<SimpleMoveRigidObject>()) fired.speed = glm::length(mover->moveDirection) * mover->moveSpeed;
  balls_.push_back(fired);
  return made.root;
}

void SimpleMoveRigidObject::FixedUpdate() {
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* body = rigidbody.Get()) body->SetVelocity(moveDirection * moveSpeed);
}

}  // namespace game
