/*
 * Passes collision and trigger messages from the component's own object on to a target object.
 * Each handler looks up the target, drops the message if there is none, and otherwise has the
 * scene call the same handler, with the same argument, on the target's behaviours.
 */
#include "game/content/ContactRelay.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(ContactRelay)

void ContactRelay::OnCollisionEnter(const engine::Collision& collision) {
  // Sending to the own object would bring the message back to this handler, which would send it on
  // again without end.
  if (auto* t = target.Get(); t && t != &gameObject()) {
    scene().SendMessage(*t, engine::kCollisionEnter, "OnCollisionEnter",
                        [&](engine::Behaviour& b) { b.OnCollisionEnter(collision); });
  }
}

void ContactRelay::OnCollisionExit(const engine::Collision& collision) {
  if (auto* t = target.Get(); t && t != &gameObject()) {
    scene().SendMessage(*t, engine::kCollisionExit, "OnCollisionExit",
                        [&](engine::Behaviour& b) { b.OnCollisionExit(collision); });
  }
}

void ContactRelay::OnTriggerEnter(engine::Collider& other) {
  if (auto* t = target.Get(); t && t != &gameObject()) {
    scene().SendMessage(*t, engine::kTriggerEnter, "OnTriggerEnter",
                        [&](engine::Behaviour& b) { b.OnTriggerEnter(other); });
  }
}

void ContactRelay::OnTriggerExit(engine::Collider& other) {
  if (auto* t = target.Get(); t && t != &gameObject()) {
    scene().SendMessage(*t, engine::kTriggerExit, "OnTriggerExit",
                        [&](engine::Behaviour& b) { b.OnTriggerExit(other); });
  }
}

}  // namespace game
