/*
 * Turns a body into pairs of mesh and world matrix, one rigid matrix per part, with no blending
 * between bones. ComputeBounds() runs AppendParts() itself, so the box covers exactly what the
 * draw loop is given. Parts without a mesh are skipped, which lets callers use each mesh pointer
 * unchecked.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(SkinnedMeshRenderer)

void SkinnedMeshRenderer::AppendParts(std::vector<RenderPart>& out) const {
  if (parts.empty()) {
    if (auto& mesh = mesh_.get()) {
      // A destroyed bone leaves the mesh on this object rather than nowhere.
      const Transform* bone = rootBone.Get();
      out.push_back({mesh.get(), (bone ? *bone : transform()).localToWorldMatrix()});
    }
    return;
  }
  for (const SkinnedMeshPart& part : parts) {
    auto& mesh = part.mesh.get();
    if (!mesh) continue;
    const Transform* bone = part.bone.Get();
    // Scale applies first, then rotation, then position, all in the bone's space; the bone's world
    // matrix therefore multiplies from the left.
    Matrix4 local = glm::translate(Matrix4(1.0f), part.position) * glm::mat4_cast(part.rotation) *
                    glm::scale(Matrix4(1.0f), part.scale);
    out.push_back({mesh.get(), (bone ? *bone : transform()).localToWorldMatrix() * local});
  }
}

bool SkinnedMeshRenderer::empty() const {
  if (parts.empty()) return mesh_.get() == nullptr;
  for (auto& part : parts) {
    if (part.mesh.get()) return false;
  }
  return true;
}

Bounds SkinnedMeshRenderer::ComputeBounds() const {
  // Reused: bounds are asked every frame and should not allocate.
  thread_local std::vector<RenderPart> scratch;
  scratch.clear();
  AppendParts(scratch);
  // With nothing to draw the box is a zero-size one at the object, since front() must not be
  // called on an empty vector.
  if (scratch.empty()) return Bounds(transform().position(), Vector3(0.0f));
  Bounds total = scratch.front().mesh->bounds().Transformed(scratch.front().localToWorld);
  for (std::size_t i = 1; i < scratch.size(); ++i) {
    total.Encapsulate(scratch[i].mesh->bounds().Transformed(scratch[i].localToWorld));
  }
  return total;
}

}  // namespace engine
