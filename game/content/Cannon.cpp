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
  fireIntervalCounter += engine::Time::deltaTime();
  if (fireIntervalCounter >= fireInterval) {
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
  if (auto* at = firePoint.Get()) made.root->transform().SetPositionAndRotation(at->position(), at->rotation());
  made.root->SetActive(true);
  ++fired_;
  return made.root;
}

void SimpleMoveRigidObject::FixedUpdate() {
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (auto* body = rigidbody.Get()) body->SetVelocity(moveDirection * moveSpeed);
}

}  // namespace game
