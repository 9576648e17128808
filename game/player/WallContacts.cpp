#include "game/player/WallContacts.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"

namespace game {

REGISTER_COMPONENT(WallContacts)

namespace {
// Surfaces steeper than about 60 degrees, up or down.
constexpr float kWallNormalY = 0.5f;
}  // namespace

void WallContacts::Note(const engine::Collision& collision) {
  const double now = engine::Time::fixedTime();
  if (now != notedAt_) {
    normals_.clear();
    notedAt_ = now;
  }
  engine::Transform* own = character.Get();
  if (own && collision.transform && collision.transform->IsChildOf(*own)) return;
  for (const engine::ContactPoint& contact : collision.contacts) {
    if (std::fabs(contact.normal.y) < kWallNormalY) normals_.push_back(contact.normal);
  }
}

engine::Vector3 WallContacts::AlongWalls(engine::Vector3 force) const {
  // Contacts reach the body after the step they were found in; older ones are gone.
  if (notedAt_ < engine::Time::fixedTime() - 1.5 * engine::Time::fixedDeltaTime()) return force;
  for (const engine::Vector3& n : normals_) {
    float into = glm::dot(force, n);
    if (into < 0.0f) force -= into * n;
  }
  return force;
}

}  // namespace game
