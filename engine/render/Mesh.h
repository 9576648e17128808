#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

/// Triangle geometry kept on the CPU; the renderer uploads it on first use
/// and again whenever `version` changes. Front faces wind clockwise seen from
/// outside, as the left-handed world expects.
class Mesh {
 public:
  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> triangles;
  /// Normals averaged over vertices that share a position, so an outline
  /// shell pushed out along them stays closed at hard edges.
  std::vector<Vector3> outlineNormals;
  /// A coarser version of the same shape, drawn instead when the mesh covers
  /// few pixels and for shadows; null for none.
  std::shared_ptr<Mesh> lowDetail;

  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  /// Face normals averaged per vertex.
  void RecalculateNormals();
  void RecalculateOutlineNormals();
  /// Bounds and outline normals, then a new version. Call after editing.
  void MarkChanged();

  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }
  int vertexCount() const { return static_cast<int>(vertices.size()); }

  /// The built-in shapes: "Cube" (alias "Box"), "Sphere", "Capsule",
  /// "Cylinder", "Plane", "Quad", and for rounded, friendly characters
  /// "RoundedBox" (a unit cube with edges rounded to 0.2), "Cone" (tip up),
  /// "Torus" (flat in x-z, 1 across, 0.3 thick) and "Hemisphere" (dome up,
  /// 1 x 0.5 x 1) and "Star" (five points, facing -z, 0.3 thick); shared and never to be edited; null for any other name.
  static std::shared_ptr<Mesh> Primitive(const std::string& name);
  static const std::vector<std::string>& PrimitiveNames();
  /// Mesh data made fresh, for callers that want to change it.
  static std::shared_ptr<Mesh> CreatePrimitive(const std::string& name);
  /// One mesh of several, each placed by its matrix.
  static std::shared_ptr<Mesh> Combine(const std::vector<std::pair<const Mesh*, Matrix4>>& parts,
                                       std::string name = "Combined Mesh");

 private:
  Bounds bounds_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
