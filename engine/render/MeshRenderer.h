#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

/// A mesh named in a template ("Capsule"), or one set from code.
class MeshSlot {
 public:
  const std::string& name() const { return name_; }
  /// A built-in mesh by name; an unknown name is logged once and draws nothing.
  void SetName(const std::string& name);
  void Set(std::shared_ptr<Mesh> mesh);
  const std::shared_ptr<Mesh>& get() const;
  friend bool operator==(const MeshSlot& a, const MeshSlot& b) { return a.name_ == b.name_ && a.mesh_ == b.mesh_; }

 private:
  std::string name_;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable bool resolved_ = true;
};

template <>
struct FieldCodec<MeshSlot> {
  static void Write(Json& out, const MeshSlot& slot) { json::WritePathOrNull(out, slot.name()); }
  static void Read(const Json& in, MeshSlot& slot, ReadContext& ctx);
};

/// Holds the mesh of an object for the MeshRenderer beside it.
class MeshFilter final : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh() const { return mesh_.get(); }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_.Set(std::move(mesh)); }
  void SetMesh(const std::string& name) { mesh_.SetName(name); }

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("mesh", mesh_);
  }

 private:
  MeshSlot mesh_;
};

/// Draws a mesh with one material: its own "mesh" when named, else the
/// MeshFilter's on the same object.
///   {"type": "MeshRenderer", "mesh": "Capsule", "material": {"shader": "Toon", "_Color": "#ff8800"}}
class MeshRenderer final : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh() const;
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_.Set(std::move(mesh)); }
  void SetMesh(const std::string& name) { mesh_.SetName(name); }

  Kind kind() const override { return Kind::Mesh; }
  void AppendParts(std::vector<RenderPart>& out) const override;
  bool empty() const override { return sharedMesh() == nullptr; }

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Renderer::VisitFields(visitor);
    visitor("mesh", mesh_);
  }

 protected:
  Bounds ComputeBounds() const override;

 private:
  MeshSlot mesh_;
};

}  // namespace engine
