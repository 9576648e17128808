#pragma once
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

/// Which way the walls its body touched in the last physics step face, so
/// that a push can leave out the part that would only press the body into
/// them and hold it there by friction. Floors and ceilings are not walls:
/// a push against the ground is how the body gets up.
class WallContacts : public engine::Behaviour {
 public:
  /// The character the body belongs to: touching its own other parts is no wall.
  engine::Ref<engine::Transform> character;

  /// `force` without the part that presses into a wall touched in the last step.
  engine::Vector3 AlongWalls(engine::Vector3 force) const;
  void OnCollisionEnter(const engine::Collision& collision) override { Note(collision); }
  void OnCollisionStay(const engine::Collision& collision) override { Note(collision); }

 private:
  void Note(const engine::Collision& collision);
  std::vector<engine::Vector3> normals_;
  double notedAt_ = -1;
};

}  // namespace game
