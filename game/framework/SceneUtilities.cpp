/*
 * Implements small scene helpers: a single-instance guard, a ragdoll switch, a debug text writer,
 * a component remover and a particle hit relay. They do not call one another. The guard's copies
 * share one static reference, and the ragdoll switch depends on the bodies it gathered in Awake.
 */
#include "game/framework/SceneUtilities.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"

using engine::Log;

REGISTER_COMPONENT(DontDestroySetter)
REGISTER_COMPONENT(Test)
REGISTER_COMPONENT(SetRagdoll)
REGISTER_COMPONENT(Debugger)
REGISTER_COMPONENT(ComponentsHandler)
REGISTER_COMPONENT(ParticleCollisionDetector)

void DontDestroySetter::Awake() {
  // The first copy to wake stays; a later one destroys its whole object and returns before it can
  // claim instance_.
  if (instance_ && instance_.Get() != this) {
    scene().Destroy(gameObject());
    return;
  }
  instance_ = engine::Ref<DontDestroySetter>(this);
}

void DontDestroySetter::OnDestroy() {
  // A discarded copy is destroyed too, and without this test it would clear the reference to the
  // survivor.
  if (instance_.Get() == this) instance_.Reset();
}

void SetRagdoll::Awake() {
  // Set and Reset touch only the bodies found here, so one added later keeps its own state.
  rigidbodies_.clear();
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>()) {
    body->isKinematic = true;
    rigidbodies_.emplace_back(body);
  }
}

void SetRagdoll::Set() {
  if (animator) animator->SetEnabled(false);
  for (auto& body : rigidbodies_) {
    if (body) body->isKinematic = false;
  }
}

void SetRagdoll::Reset() {
  if (animator) animator->SetEnabled(true);
  for (auto& body : rigidbodies_) {
    if (body) body->isKinematic = true;
  }
}

void Debugger::WriteText(const std::string& message) { text->text = message; }

void ComponentsHandler::RemoveComponents() {
  if (!engine::TypeRegistry::Find(typeNameToRemove)) {
    Log::Error("Type not found: " + typeNameToRemove);
    return;
  }
  // Matches are collected before any is destroyed, so the search never runs over a changing
  // subtree. Each is checked again below, in case an earlier removal took it along.
  std::vector<engine::Ref<engine::Component>> doomed;
  for (engine::Component* c : GetComponentsInChildren<engine::Component>(true)) {
    if (engine::TypeRegistry::NameOf(*c) == typeNameToRemove) doomed.emplace_back(c);
  }
  for (auto& ref : doomed) {
    if (engine::Component* c = ref.Get()) {
      Log::Info("Removing component: " + typeNameToRemove);
      scene().DestroyImmediate(*c);
    }
  }
}

void ParticleCollisionDetector::ManualStart() {
  particleSystem_ = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

void ParticleCollisionDetector::OnParticleCollision(engine::GameObject& other) {
  if (auto* target = other.GetComponent<CollitionInteractable>()) target->Interact();
}
