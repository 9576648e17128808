/*
 * Holds the references and sizes from which a level's enclosing box is built. Init is the entry
 * point and runs both building steps in order. The height queries read the current transforms, so
 * the roof's answers change once Init has placed it.
 */
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Collider;
class MeshRenderer;
}  // namespace engine

namespace game {

/// Builds the box of walls around a level from its ground.
class StageColliderSetter : public engine::Behaviour {
 public:
  engine::Ref<engine::Collider> ground;
  // Optional: when unset, the height comes from the ground's own renderer or scale.
  engine::Ref<engine::MeshRenderer> groundMesh;
  engine::Ref<engine::Collider> roof;
  engine::Ref<engine::MeshRenderer> roofMesh;
  engine::Ref<engine::Collider> right, left, front, back;
  float thickness = 1;
  engine::Ref<engine::Transform> playerFieldOutDetector;
  // Added once to each axis, so half of it stands out on either side: 1 by default.
  float gap = 2;
  float Height = 10;
  REFLECT(ground, groundMesh, roof, roofMesh, right, left, front, back, thickness, playerFieldOutDetector, gap, Height)

  void Init(float addHeight) {
    // Scaling goes first because SetPositions takes the wall height from the right wall's scale.
    SetScales(addHeight);
    SetPositions();
  }
  void SetScales(float addHeight);
  void SetPositions();
  void UnSetColliders();

  /// Throw MissingReferenceError when the wall is not assigned.
  engine::Transform& Ground() const;
  engine::Transform& Roof() const;
  engine::Transform& Right() const;
  engine::Transform& Left() const;
  engine::Transform& Front() const;
  engine::Transform& Back() const;
  float groundTopY() const;
  float groundBottomY() const;
  float roofTopY() const;
  float roofBottomY() const;

 private:
  bool AllWalls() const;
  float MeshHeight(const engine::Ref<engine::MeshRenderer>& mesh, const engine::Ref<engine::Collider>& wall) const;
};

}  // namespace game
