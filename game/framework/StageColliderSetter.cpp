/*
 * Sizes and places a roof and four walls around the ground, plus the volume used to notice the
 * player leaving. SetScales must run before SetPositions, which reads the wall heights back from
 * the transforms. Both do nothing unless the ground and all five others are assigned. The top and
 * bottom queries work separately, from the rendered height.
 */
#include "game/framework/StageColliderSetter.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace game {

REGISTER_COMPONENT(StageColliderSetter)

using engine::Vector3;

engine::Transform& StageColliderSetter::Ground() const { return ground->transform(); }
engine::Transform& StageColliderSetter::Roof() const { return roof->transform(); }
engine::Transform& StageColliderSetter::Right() const { return right->transform(); }
engine::Transform& StageColliderSetter::Left() const { return left->transform(); }
engine::Transform& StageColliderSetter::Front() const { return front->transform(); }
engine::Transform& StageColliderSetter::Back() const { return back->transform(); }

// Prefers the given mesh, then a renderer on the wall itself, then the wall's world scale. A
// ground at y 0 with a mesh 1 high has its top at 0.5 and its bottom at -0.5.
float StageColliderSetter::MeshHeight(const engine::Ref<engine::MeshRenderer>& mesh,
                                      const engine::Ref<engine::Collider>& wall) const {
  engine::MeshRenderer* renderer = mesh.Get();
  if (!renderer && wall) renderer = wall->GetComponent<engine::MeshRenderer>();
  if (renderer) return renderer->bounds().size().y;
  return wall ? wall->transform().lossyScale().y : 0.0f;
}

float StageColliderSetter::groundTopY() const { return Ground().position().y + MeshHeight(groundMesh, ground) / 2; }
float StageColliderSetter::groundBottomY() const { return Ground().position().y - MeshHeight(groundMesh, ground) / 2; }
float StageColliderSetter::roofTopY() const { return Roof().position().y + MeshHeight(roofMesh, roof) / 2; }
float StageColliderSetter::roofBottomY() const { return Roof().position().y - MeshHeight(roofMesh, roof) / 2; }

// With ground scale (20, 1, 40), Height 10, addHeight 2, thickness 1 and gap 2, the side walls
// become (1, 12, 40), front and back (20, 12, 1), the roof (20, 1, 40) and the field volume (22,
// 12, 42).
void StageColliderSetter::SetScales(float addHeight) {
  if (!AllWalls()) return;
  Vector3 g = Ground().localScale();
  float h = Height + addHeight;
  float t = thickness;
  Roof().SetLocalScale({g.x, t, g.z});
  Right().SetLocalScale({t, h, g.z});
  Left().SetLocalScale({t, h, g.z});
  Front().SetLocalScale({g.x, h, t});
  Back().SetLocalScale({g.x, h, t});
  // The out-of-field volume keeps the base height: extra wall height is not extra field.
  if (auto* detector = playerFieldOutDetector.Get()) detector->SetLocalScale({g.x + gap, Height + gap, g.z + gap});
}

// Local scales serve as world sizes here, which holds for unrotated unit cubes under unscaled
// parents. With the sizes above and the ground at the origin, top is 0.5 and w is 12. The roof
// centre lands at y 13, so its underside rests on the wall tops at 12.5, and the right wall's
// centre at x 10.5, so its inner face meets the ground's edge at 10.
void StageColliderSetter::SetPositions() {
  if (!AllWalls()) return;
  Vector3 gp = Ground().position();
  Vector3 gs = Ground().localScale();
  float t = thickness;
  float top = gp.y + gs.y / 2;
  float w = Right().localScale().y;
  Roof().SetPosition({gp.x, top + w + t / 2, gp.z});
  Right().SetPosition({gp.x + gs.x / 2 + t / 2, top + Right().localScale().y / 2, gp.z});
  Left().SetPosition({gp.x - gs.x / 2 - t / 2, top + Left().localScale().y / 2, gp.z});
  Front().SetPosition({gp.x, top + w / 2, gp.z + gs.z / 2 + t / 2});
  Back().SetPosition({gp.x, top + w / 2, gp.z - gs.z / 2 - t / 2});
  if (auto* detector = playerFieldOutDetector.Get()) detector->SetPosition({gp.x, top + w / 2, gp.z});
}

void StageColliderSetter::UnSetColliders() {
  // The ground is not in this list, so the floor stays solid when the walls and roof let things
  // through.
  for (auto* wall : {&roof, &right, &left, &front, &back}) {
    if (engine::Collider* c = wall->Get()) c->SetEnabled(false);
  }
}

bool StageColliderSetter::AllWalls() const { return ground && roof && right && left && front && back; }

}  // namespace game
