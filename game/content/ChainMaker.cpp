/*
 * Builds a chain from the top down: each link is made under this object, set below the one before
 * and jointed to its body. The first link is kinematic and carries the rest.
 */
#include "game/content/ChainMaker.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace game {

REGISTER_COMPONENT(ChainMaker)

void ChainMaker::MakeChain() {
  engine::GameObject* before = nullptr;
  for (int i = 0; i < chainCount; ++i) {
    auto made = engine::Instantiate(scene(), chainPrefab.path, &gameObject());
    engine::GameObject* link = made.root;
    if (!link) {
      engine::Log::Error("ChainMaker: no chain link template at " + chainPrefab.path);
      // Links made before the failure stay in place.
      return;
    }
    link->transform().SetLocalPosition(engine::Vector3(0.0f));
    auto* body = link->GetComponent<engine::Rigidbody>();
    if (i == 0) {
      // The first link is the anchor the chain hangs from.
      if (body) {
        body->isKinematic = true;
        body->useGravity = false;
      }
    } else if (before) {
      auto* renderer = before->GetComponentInChildren<engine::Renderer>();
      // Measured on the link above; 0.5 stands in when it has no renderer. A half height of 0.5
      // sets this link 1 unit lower.
      float halfHeight = renderer ? renderer->bounds().extents.y : 0.5f;
      link->transform().SetPosition(before->transform().position() - engine::Vector3(0, 2 * halfHeight, 0));
      if (auto* joint = link->GetComponent<engine::ConfigurableJoint>()) {
        joint->connectedBody = before->GetComponent<engine::Rigidbody>();
        joint->anchor = {0, 0, -10 * halfHeight};
        // Only the linear axes are locked here; the template's angular settings decide how the
        // links swing.
        joint->xMotion = engine::ConfigurableJointMotion::Locked;
        joint->yMotion = engine::ConfigurableJointMotion::Locked;
        joint->zMotion = engine::ConfigurableJointMotion::Locked;
      }
    }
    before = link;
  }
}

}  // namespace game
