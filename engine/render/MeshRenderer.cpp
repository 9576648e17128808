/*
 * Turns a mesh name, or a mesh set from code, into what the renderer draws. Reading a field checks
 * the name and stores it in a MeshSlot, which looks the mesh up when get() is first called.
 * MeshRenderer asks its own slot first, then the MeshFilter beside it, and builds draw parts and
 * bounds from the answer.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(MeshFilter)
REGISTER_COMPONENT(MeshRenderer)

void MeshSlot::SetName(const std::string& name) {
  name_ = name;
  mesh_.reset();
  // An empty name counts as resolved, so get() returns null for it without a lookup or an error.
  resolved_ = name_.empty();
}

void MeshSlot::Set(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  name_ = mesh_ ? mesh_->name : std::string();
  resolved_ = true;
}

const std::shared_ptr<Mesh>& MeshSlot::get() const {
  if (!resolved_) {
    resolved_ = true;
    mesh_ = Mesh::Primitive(name_);
    if (!mesh_) Log::Error("unknown mesh \"" + name_ + "\"; nothing is drawn for it");
  }
  return mesh_;
}

void FieldCodec<MeshSlot>::Read(const Json& in, MeshSlot& slot, ReadContext& ctx) {
  if (in.is_null()) {
    slot.SetName("");
    return;
  }
  if (!in.is_string()) {
    ctx.Fail("expected a mesh name");
    return;
  }
  auto name = in.get<std::string>();
  if (!name.empty() && !Mesh::Primitive(name)) {
    std::string known;
    for (auto& n : Mesh::PrimitiveNames()) known += (known.empty() ? "" : ", ") + n;
    ctx.Fail("unknown mesh \"" + name + "\" (known: " + known + ")");
    return;
  }
  slot.SetName(name);
}

std::shared_ptr<Mesh> MeshRenderer::sharedMesh() const {
  // A named slot answers even when its name is unknown, giving null rather than the filter's mesh.
  // The get() test catches a nameless mesh set from code.
  if (!mesh_.name().empty() || mesh_.get()) return mesh_.get();
  if (auto* filter = GetComponent<MeshFilter>()) return filter->sharedMesh();
  return nullptr;
}

void MeshRenderer::AppendParts(std::vector<RenderPart>& out) const {
  auto mesh = sharedMesh();
  if (mesh) out.push_back({mesh.get(), transform().localToWorldMatrix()});
}

Bounds MeshRenderer::ComputeBounds() const {
  auto mesh = sharedMesh();
  if (!mesh) return Bounds(transform().position(), Vector3(0.0f));
  return mesh->bounds().Transformed(transform().localToWorldMatrix());
}

}  // namespace engine
