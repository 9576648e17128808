/*
 * Builds shadows and outlines by rewriting a mesh's quad list: recoloured, shifted copies go in
 * first and the original quads last, so the originals paint over them. Shadow adds one copy per
 * quad and Outline four, both through AddCopy. A later modifier also copies the quads an earlier
 * one added.
 */
#include "engine/ui/Shadow.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(Shadow)
REGISTER_COMPONENT(Outline)

void Shadow::AddCopy(const std::vector<UiMeshQuad>& source, Vector2 offset, std::vector<UiMeshQuad>& out) const {
  for (const UiMeshQuad& q : source) {
    UiMeshQuad copy = q;
    for (auto& c : copy.corners) c += offset;
    copy.color = effectColor;
    // An effect alpha of 0.5 on a quad with alpha 0.5 gives 0.25.
    if (useGraphicAlpha) copy.color.a *= q.color.a;
    out.push_back(std::move(copy));
  }
}

void Shadow::ModifyMesh(UiMesh& mesh) {
  std::vector<UiMeshQuad> out;
  out.reserve(mesh.quads.size() * 2);
  AddCopy(mesh.quads, effectDistance, out);
  out.insert(out.end(), mesh.quads.begin(), mesh.quads.end());
  mesh.quads = std::move(out);
}

void Outline::ModifyMesh(UiMesh& mesh) {
  std::vector<UiMeshQuad> out;
  out.reserve(mesh.quads.size() * 5);
  Vector2 d = effectDistance;
  for (Vector2 offset : {Vector2{d.x, d.y}, Vector2{d.x, -d.y}, Vector2{-d.x, d.y}, Vector2{-d.x, -d.y}}) {
    AddCopy(mesh.quads, offset, out);
  }
  out.insert(out.end(), mesh.quads.begin(), mesh.quads.end());
  mesh.quads = std::move(out);
}

}  // namespace engine
