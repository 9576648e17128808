/*
 * Owns one PhysicsWorld and forwards the engine's frame-loop calls to it. Construction registers
 * what is already in the scene; after that OnSimulate steps the world, OnUpdate shows poses
 * between steps, and OnShutdown passes the notice on while the world stays alive until the
 * destructor. The counters read straight from the world.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<PhysicsWorld>()) {
  // Components enabled before the system existed join now, in scene order.
  if (Engine* engine = Engine::TryInstance()) {
    Scene& scene = engine->scene();
    for (Rigidbody* rb : scene.FindObjectsOfType<Rigidbody>()) {
      // Inactive or disabled components are passed over, and Register ignores one that already
      // holds a slot.
      if (rb->isActiveAndEnabled()) world_->Register(*rb);
    }
    for (Collider* c : scene.FindObjectsOfType<Collider>()) {
      if (c->isActiveAndEnabled()) world_->Register(*c);
    }
    for (Joint* j : scene.FindObjectsOfType<Joint>()) {
      if (j->isActiveAndEnabled()) world_->Register(*j);
    }
  }
}

PhysicsSystem::~PhysicsSystem() {
  world_.reset();
  // The next run starts from the defaults, whatever this one set.
  Physics::ResetSettings();
}

void PhysicsSystem::OnSimulate(float step) { world_->Step(step); }
void PhysicsSystem::OnUpdate() { world_->ShowInterpolatedPoses(); }
void PhysicsSystem::OnShutdown() { world_->Shutdown(); }

int PhysicsSystem::bodyCount() const { return world_->bodyCount(); }
int PhysicsSystem::staticColliderCount() const { return world_->staticColliderCount(); }
int PhysicsSystem::constraintCount() const { return world_->constraintCount(); }
long long PhysicsSystem::stepCount() const { return world_->stepCount(); }

}  // namespace engine
