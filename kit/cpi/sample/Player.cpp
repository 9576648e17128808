/*
 * Takes the rigid body from the player's own object, unless one was already set.
 */
#include "kit/cpi/sample/Player.h"

#include "engine/core/TypeRegistry.h"

namespace CpiSample {

REGISTER_COMPONENT_AS(Player, "CpiSample.Player")

void Player::ManualStart() {
  if (!rigidbody) rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
}

}  // namespace CpiSample
