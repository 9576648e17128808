#pragma once
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

/// One rigid piece of a skinned body: a mesh that moves with one bone,
/// placed relative to it.
struct SkinnedMeshPart {
  MeshSlot mesh;
  Ref<Transform> bone;
  Vector3 position{0.0f};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1.0f};
  REFLECT(mesh, bone, position, rotation, scale)
};

/// A character's visible body: rigid skinning, where every part follows one
/// bone. With no parts, "mesh" follows "rootBone" (or this object when
/// unset). One material serves the whole body, so tinting it tints all parts.
///   {"type": "SkinnedMeshRenderer", "material": "Materials/Skin",
///    "parts": [{"mesh": "Capsule", "bone": "Hips/Spine", "scale": {"x": 0.4, "y": 0.3, "z": 0.4}}]}
class SkinnedMeshRenderer final : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh() const { return mesh_.get(); }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_.Set(std::move(mesh)); }
  void SetMesh(const std::string& name) { mesh_.SetName(name); }
  Ref<Transform> rootBone;
  std::vector<SkinnedMeshPart> parts;

  Kind kind() const override { return Kind::Mesh; }
  void AppendParts(std::vector<RenderPart>& out) const override;
  bool empty() const override;

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Renderer::VisitFields(visitor);
    visitor("mesh", mesh_);
    visitor("rootBone", rootBone);
    visitor("parts", parts);
  }

 protected:
  Bounds ComputeBounds() const override;

 private:
  MeshSlot mesh_;
};

}  // namespace engine
