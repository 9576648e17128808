/*
 * Builds the primitive shapes and keeps a mesh's derived data in step with its vertices.
 * CreatePrimitive picks a builder by name; the builders append vertices and triangles wound
 * clockwise as seen from outside, then MarkChanged fills in the bounds and outline normals and
 * raises the version. Code that edits the arrays directly must call MarkChanged itself. Primitive
 * hands out one cached mesh per name, while CreatePrimitive makes a new one on each call, and
 * Combine bakes several transformed meshes into one.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Services.h"

namespace engine {

namespace {

std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

/// Seen from outside, (bl, br, tr, tl) run counter-clockwise; the two
/// triangles are wound clockwise, our front.
void AddQuadIndices(Mesh& m, std::uint32_t bl, std::uint32_t br, std::uint32_t tr, std::uint32_t tl) {
  m.triangles.insert(m.triangles.end(), {bl, tl, tr, bl, tr, br});
}

// Appends to the three arrays together, so they keep equal lengths and MarkChanged leaves the
// builder's normals and uv alone.
std::uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void BuildCube(Mesh& m) {
  const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Four vertices per face, 24 in all, because a corner shared between faces could hold just one
  // normal and the edges would shade as if round.
  for (const Vector3& n : faces) {
    // v is the face's up direction. The top and bottom need another axis, as the cross product of
    // n with a parallel y would be zero. For n = (0, 0, -1), v is (0, 1, 0), u comes out as (1, 0,
    // 0) and bl lands at (-0.5, -0.5, -0.5).
    Vector3 v = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Vector3 u = glm::cross(n, v);  // the right-hand side seen from outside
    Vector3 c = n * 0.5f;
    auto bl = AddVertex(m, c - u * 0.5f - v * 0.5f, n, {0, 0});
    auto br = AddVertex(m, c + u * 0.5f - v * 0.5f, n, {1, 0});
    auto tr = AddVertex(m, c + u * 0.5f + v * 0.5f, n, {1, 1});
    auto tl = AddVertex(m, c - u * 0.5f + v * 0.5f, n, {0, 1});
    AddQuadIndices(m, bl, br, tr, tl);
  }
}

/// Rings from bottom to top around the y axis; columns run so that, seen
/// from outside, they increase to the right.
struct Ring {
  float y;          // centre height of the ring's sphere part
  float latitude;   // radians, -pi/2 .. pi/2; 0 for a straight wall
  float radius;
};

// Lays slices + 1 vertices on each ring; the last column repeats the first one's position with u =
// 1 instead of 0, so a texture doesn't run backwards in the closing column. v follows height: the
// capsule spans y -1 to 1 and passes 0.5 and 0.5, giving 0 to 1.
void BuildRings(Mesh& m, const std::vector<Ring>& rings, int slices, float vScale, float vOffset) {
  auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const Ring& r = rings[i];
    float cy = std::cos(r.latitude), sy = std::sin(r.latitude);
    for (int j = 0; j <= slices; ++j) {
      float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(slices);
      Vector3 n(cy * std::sin(phi), sy, -cy * std::cos(phi));
      Vector3 p(n.x * r.radius, r.y + n.y * r.radius, n.z * r.radius);
      AddVertex(m, p, n, {static_cast<float>(j) / static_cast<float>(slices), vOffset + p.y * vScale});
    }
  }
  auto stride = static_cast<std::uint32_t>(slices + 1);
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
      std::uint32_t bl = first + i * stride + j, br = bl + 1, tl = bl + stride, tr = tl + 1;
      AddQuadIndices(m, bl, br, tr, tl);
    }
  }
}

void BuildSphere(Mesh& m, int slices, int stacks) {
  std::vector<Ring> rings;
  for (int i = 0; i <= stacks; ++i) {
    rings.push_back({0.0f, -Mathf::PI / 2 + Mathf::PI * static_cast<float>(i) / stacks, 0.5f});
  }
  BuildRings(m, rings, slices, 1.0f, 0.5f);
}

void BuildCapsule(Mesh& m, int slices, int capStacks) {
  std::vector<Ring> rings;
  for (int i = 0; i <= capStacks; ++i) {
    rings.push_back({-0.5f, -Mathf::PI / 2 + (Mathf::PI / 2) * static_cast<float>(i) / capStacks, 0.5f});
  }
  // Starts at latitude 0 again: that ring now exists at y = -0.5 and at y = 0.5, and BuildRings
  // joins the two into the straight wall.
  for (int i = 0; i <= capStacks; ++i) {
    rings.push_back({0.5f, (Mathf::PI / 2) * static_cast<float>(i) / capStacks, 0.5f});
  }
  BuildRings(m, rings, slices, 0.5f, 0.5f);
}

/// A disc at height y facing up (side 1) or down (side -1).
void BuildCap(Mesh& m, float y, float side, int slices) {
  Vector3 n(0, side, 0);
  auto centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  auto rim = static_cast<std::uint32_t>(m.vertices.size());
  for (int j = 0; j <= slices; ++j) {
    float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(slices);
    Vector3 p(0.5f * std::sin(phi), y, -0.5f * std::cos(phi));
    AddVertex(m, p, n, {0.5f + p.x, 0.5f - p.z});
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
    if (side > 0) {
      m.triangles.insert(m.triangles.end(), {centre, rim + j + 1, rim + j});
    } else {
      m.triangles.insert(m.triangles.end(), {centre, rim + j, rim + j + 1});
    }
  }
}

void BuildCylinder(Mesh& m, int slices) {
  // Latitude 0 makes the wall normals horizontal. The loop below uses side both as the cap's
  // height and as its facing, since the caps lie at y = -1 and y = 1.
  BuildRings(m, {{-1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}}, slices, 0.5f, 0.5f);
  for (float side : {-1.0f, 1.0f}) BuildCap(m, side, side, slices);
}

/// A unit cube whose edges and corners are rounded to `radius`: each face a
/// grid that bends onto quarter circles near its rim.
void BuildRoundedBox(Mesh& m, float radius, int bendSteps) {
  std::vector<float> stops;
  // The stops are grid coordinates across a face, dense over the bends with one wide cell over the
  // flat middle. With radius 0.2, inner is 0.3: the first loop runs from -0.5 to -0.3, the second
  // from 0.3 to 0.5. bendSteps must be at least 1, as both loops divide by it.
  const float inner = 0.5f - radius;
  for (int i = 0; i <= bendSteps; ++i) stops.push_back(-inner - radius * std::cos(Mathf::PI / 2 * static_cast<float>(i) / bendSteps));
  for (int i = bendSteps; i >= 0; --i) stops.push_back(inner + radius * std::cos(Mathf::PI / 2 * static_cast<float>(i) / bendSteps));
  const auto count = static_cast<std::uint32_t>(stops.size());
  const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : faces) {
    Vector3 v = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Vector3 u = glm::cross(n, v);
    auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (float b : stops) {
      for (float a : stops) {
        Vector3 onCube = n * 0.5f + u * a + v * b;
        // The nearest point of the inner cube is the centre of the rounding, and the vertex sits
        // radius away from it. In the flat middle that gives back the face point; the corner (0.5,
        // 0.5, 0.5) has core (0.3, 0.3, 0.3) and ends near 0.415 on each axis. A radius of 0 would
        // leave dir without a direction.
        Vector3 core = glm::clamp(onCube, Vector3(-inner), Vector3(inner));
        Vector3 dir = Math::Normalized(onCube - core);
        AddVertex(m, core + dir * radius, dir, {a + 0.5f, b + 0.5f});
      }
    }
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      for (std::uint32_t j = 0; j + 1 < count; ++j) {
        std::uint32_t bl = first + i * count + j, br = bl + 1, tl = bl + count, tr = tl + 1;
        AddQuadIndices(m, bl, br, tr, tl);
      }
    }
  }
}

/// Base of diameter 1 at y = -0.5, tip at y = 0.5.
void BuildCone(Mesh& m, int slices) {
  auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (int ring = 0; ring < 2; ++ring) {
    for (int j = 0; j <= slices; ++j) {
      float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(slices);
      Vector3 radial(std::sin(phi), 0, -std::cos(phi));
      // The slant rises 1 over a run of 0.5.
      Vector3 n = Math::Normalized(radial + Vector3(0, 0.5f, 0));
      Vector3 p = ring == 0 ? radial * 0.5f + Vector3(0, -0.5f, 0) : Vector3(0, 0.5f, 0);
      AddVertex(m, p, n, {static_cast<float>(j) / static_cast<float>(slices), static_cast<float>(ring)});
    }
  }
  auto stride = static_cast<std::uint32_t>(slices + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
    std::uint32_t bl = first + j, br = bl + 1, tr = bl + stride + 1;
    // The tip is a row of vertices at one point, so that each column has its own slanted normal
    // there. One triangle per column is enough, as the other half of the quad would have no area.
    m.triangles.insert(m.triangles.end(), {bl, tr, br});
  }
  BuildCap(m, -0.5f, -1.0f, slices);
}

/// A ring lying in the x-z plane, 1 across and 0.3 thick.
void BuildTorus(Mesh& m, int slices, int sides) {
  const float major = 0.35f, minor = 0.15f;
  auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i <= sides; ++i) {
    // Starts on the inner side and passes the underside first, so rows rise along the outer wall
    // as AddQuadIndices expects; running the other way round would turn the faces inwards.
    float theta = -Mathf::PI + 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
    for (int j = 0; j <= slices; ++j) {
      float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(slices);
      Vector3 radial(std::sin(phi), 0, -std::cos(phi));
      Vector3 n = radial * std::cos(theta) + Vector3(0, std::sin(theta), 0);
      Vector3 p = radial * major + n * minor;
      AddVertex(m, p, n, {static_cast<float>(j) / static_cast<float>(slices), static_cast<float>(i) / static_cast<float>(sides)});
    }
  }
  auto stride = static_cast<std::uint32_t>(slices + 1);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
      std::uint32_t bl = first + i * stride + j, br = bl + 1, tl = bl + stride, tr = tl + 1;
      AddQuadIndices(m, bl, br, tr, tl);
    }
  }
}

/// The top half of the unit sphere on a flat base, centred: y from -0.25 to 0.25.
void BuildHemisphere(Mesh& m, int slices, int stacks) {
  std::vector<Ring> rings;
  for (int i = 0; i <= stacks; ++i) rings.push_back({-0.25f, (Mathf::PI / 2) * static_cast<float>(i) / stacks, 0.5f});
  BuildRings(m, rings, slices, 1.0f, 0.25f);
  BuildCap(m, -0.25f, -1.0f, slices);
}

/// A five-pointed star facing -z, 1 across its points and 0.3 thick.
void BuildStar(Mesh& m) {
  const int points = 5;
  const float outer = 0.5f, inner = 0.22f, half = 0.15f;
  std::vector<Vector3> rim;
  for (int k = 0; k < points * 2; ++k) {
    // Clockwise seen from the front (-z): the angle runs from the top towards +x.
    float a = Mathf::PI * static_cast<float>(k) / points;
    float r = k % 2 == 0 ? outer : inner;
    rim.push_back({r * std::sin(a), r * std::cos(a), 0});
  }
  // Shift so the bounds are centred: the points reach 0.5 up and cos(36 deg) / 2 down.
  const float shift = (0.5f - outer * std::cos(Mathf::PI / points)) * 0.5f;
  // cos(36 deg) / 2 is about 0.405, so shift is about 0.048 and y then runs from -0.452 to 0.452.
  // The centre vertices below move by the same amount to stay in the middle of the points.
  for (Vector3& p : rim) p.y -= shift;
  for (float side : {-1.0f, 1.0f}) {
    Vector3 n(0, 0, side);
    auto centre = AddVertex(m, {0, -shift, side * half}, n, {0.5f, 0.5f});
    auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vector3& p : rim) AddVertex(m, p + Vector3(0, 0, side * half), n, {p.x + 0.5f, p.y + 0.5f});
    for (std::uint32_t k = 0; k < rim.size(); ++k) {
      std::uint32_t a = first + k, b = first + (k + 1) % static_cast<std::uint32_t>(rim.size());
      if (side < 0) {
        m.triangles.insert(m.triangles.end(), {centre, a, b});
      } else {
        m.triangles.insert(m.triangles.end(), {centre, b, a});
      }
    }
  }
  // Each wall gets four vertices of its own for a flat normal. The rim runs clockwise, so the
  // cross product of +z with an edge points away from the star: an edge along (1, -1, 0) gives (1,
  // 1, 0).
  for (std::size_t k = 0; k < rim.size(); ++k) {
    Vector3 a = rim[k], b = rim[(k + 1) % rim.size()];
    Vector3 n = Math::Normalized(glm::cross(Vector3(0, 0, 1), b - a));
    auto bl = AddVertex(m, a + Vector3(0, 0, -half), n, {0, 0});
    auto br = AddVertex(m, b + Vector3(0, 0, -half), n, {1, 0});
    auto tr = AddVertex(m, b + Vector3(0, 0, half), n, {1, 1});
    auto tl = AddVertex(m, a + Vector3(0, 0, half), n, {0, 1});
    AddQuadIndices(m, bl, br, tr, tl);
  }
}

void BuildPlane(Mesh& m) {
  const int cells = 10;
  const float size = 10.0f;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      float u = static_cast<float>(j) / cells, v = static_cast<float>(i) / cells;
      AddVertex(m, {(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
    }
  }
  const std::uint32_t stride = cells + 1;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j) {
      // Counted from 0, not from the current vertex count as in BuildRings, so this builder needs
      // an empty mesh.
      std::uint32_t bl = i * stride + j, br = bl + 1, tl = bl + stride, tr = tl + 1;
      AddQuadIndices(m, bl, br, tr, tl);
    }
  }
}

void BuildQuad(Mesh& m) {
  Vector3 n(0, 0, -1);
  auto bl = AddVertex(m, {-0.5f, -0.5f, 0}, n, {0, 0});
  auto br = AddVertex(m, {0.5f, -0.5f, 0}, n, {1, 0});
  auto tr = AddVertex(m, {0.5f, 0.5f, 0}, n, {1, 1});
  auto tl = AddVertex(m, {-0.5f, 0.5f, 0}, n, {0, 1});
  AddQuadIndices(m, bl, br, tr, tl);
}

std::string CanonicalPrimitiveName(const std::string& name) { return name == "Box" ? "Cube" : name; }

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      normals(other.normals),
      uv(other.uv),
      triangles(other.triangles),
      outlineNormals(other.outlineNormals),
      bounds_(other.bounds_),
      id_(NextMeshId()) {}

// Keeps id_ and raises version_, so the mesh can be seen to have changed. The coarse copy is
// dropped because it was made for the old shape.
Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  name = other.name;
  vertices = other.vertices;
  normals = other.normals;
  uv = other.uv;
  triangles = other.triangles;
  outlineNormals = other.outlineNormals;
  lowDetail.reset();
  bounds_ = other.bounds_;
  ++version_;
  return *this;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 lo = vertices.front(), hi = vertices.front();
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0.0f));
  // The cross products are added at full length, twice the triangle's area, so large triangles
  // weigh more in a shared vertex's normal. Leftover indices that don't fill a triangle are
  // ignored, and triangles that name missing vertices are skipped.
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise front in a left-handed frame: this cross product points outwards.
    Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) n = Math::Normalized(n);
}

// Gives vertices at the same position one common direction, so a shell pushed out along it doesn't
// split open at hard edges, where the normals differ.
void Mesh::RecalculateOutlineNormals() {
  struct Key {
    long long x, y, z;
    bool operator<(const Key& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
  };
  auto keyOf = [](const Vector3& p) {
    // Rounding to steps of 0.0001 lets positions that differ by float error meet: 0.50001 and 0.5
    // both give 5000.
    return Key{std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)};
  };
  std::map<Key, Vector3> sums;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    Vector3 n = i < normals.size() ? normals[i] : Vector3(0.0f);
    Vector3& sum = sums[keyOf(vertices[i])];
    // A cube corner sums its three faces' normals and points along the diagonal.
    sum += n;
  }
  outlineNormals.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    Vector3 n = Math::Normalized(sums[keyOf(vertices[i])]);
    // Normals that cancel out, as on two sheets back to back, give no shared direction; the vertex
    // then keeps its own.
    if (n == Vector3(0.0f) && i < normals.size()) n = normals[i];
    outlineNormals[i] = n;
  }
}

void Mesh::MarkChanged() {
  // An edited mesh no longer matches its coarse copy.
  lowDetail.reset();
  // Runs before the outline normals, which sum these. Normals are rebuilt only when the count
  // differs, so a caller that moves vertices without adding any must call RecalculateNormals
  // itself for the shading to follow.
  if (normals.size() != vertices.size()) RecalculateNormals();
  if (uv.size() != vertices.size()) uv.resize(vertices.size(), Vector2(0.0f));
  RecalculateBounds();
  RecalculateOutlineNormals();
  ++version_;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(const std::string& requested) {
  std::string name = CanonicalPrimitiveName(requested);
  auto m = std::make_shared<Mesh>();
  m->name = name;
  // Round shapes come with a coarser copy for when they cover few pixels:
  // vertex work is what a software rasteriser spends most on.
  auto low = std::make_shared<Mesh>();
  low->name = name + " (low detail)";
  if (name == "Cube") {
    BuildCube(*m);
    low.reset();
  } else if (name == "Sphere") {
    BuildSphere(*m, 24, 16);
    BuildSphere(*low, 12, 8);
  } else if (name == "Capsule") {
    BuildCapsule(*m, 24, 8);
    BuildCapsule(*low, 12, 4);
  } else if (name == "Cylinder") {
    BuildCylinder(*m, 24);
    BuildCylinder(*low, 12);
  } else if (name == "RoundedBox") {
    BuildRoundedBox(*m, 0.2f, 4);
    BuildRoundedBox(*low, 0.2f, 1);
  } else if (name == "Cone") {
    BuildCone(*m, 24);
    BuildCone(*low, 12);
  } else if (name == "Torus") {
    BuildTorus(*m, 32, 12);
    BuildTorus(*low, 16, 6);
  } else if (name == "Hemisphere") {
    BuildHemisphere(*m, 24, 8);
    BuildHemisphere(*low, 12, 4);
  } else if (name == "Star") {
    BuildStar(*m);
    low.reset();
  } else if (name == "Plane") {
    BuildPlane(*m);
    low.reset();
  } else if (name == "Quad") {
    BuildQuad(*m);
    low.reset();
  } else {
    return nullptr;
  }
  // Must come before lowDetail is set, since MarkChanged drops it.
  m->MarkChanged();
  if (low) {
    low->MarkChanged();
    m->lowDetail = std::move(low);
  }
  return m;
}

// The mesh is shared by all who ask for the name, so an edit shows up for each of them; use
// CreatePrimitive for a mesh to change. Unknown names give null and are not cached.
std::shared_ptr<Mesh> Mesh::Primitive(const std::string& requested) {
  struct Primitives {
    std::map<std::string, std::shared_ptr<Mesh>> byName;
  };
  auto& cache = Services::Current().Get<Primitives>().byName;
  std::string name = CanonicalPrimitiveName(requested);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto m = CreatePrimitive(name);
  if (m) cache[name] = m;
  return m;
}

// Kept by hand alongside the chain of names in CreatePrimitive: a new shape has to be added in
// both. "Box" is left out because it is just another name for "Cube".
const std::vector<std::string>& Mesh::PrimitiveNames() {
  static const std::vector<std::string> names = {"Cube",  "Sphere", "Capsule",    "Cylinder", "Plane",
                                                  "Quad", "RoundedBox", "Cone", "Torus", "Hemisphere", "Star"};
  return names;
}

std::shared_ptr<Mesh> Mesh::Combine(const std::vector<std::pair<const Mesh*, Matrix4>>& parts, std::string name) {
  auto out = std::make_shared<Mesh>();
  out->name = std::move(name);
  for (auto& [mesh, matrix] : parts) {
    if (!mesh) continue;
    // Taken before this part's vertices are added; its indices are shifted by it, so index 0 of a
    // part that follows a cube becomes 24.
    auto base = static_cast<std::uint32_t>(out->vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: with x doubled, (1, 1,
    // 0) becomes (0.5, 1, 0) before it is normalised.
    glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(matrix));
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
      out->vertices.push_back(Vector3(matrix * Vector4(mesh->vertices[i], 1.0f)));
      out->normals.push_back(Math::Normalized(normalMatrix * (i < mesh->normals.size() ? mesh->normals[i] : Vector3(0.0f))));
      out->uv.push_back(i < mesh->uv.size() ? mesh->uv[i] : Vector2(0.0f));
    }
    // A mirroring matrix, such as scale (-1, 1, 1) with determinant -1, turns clockwise triangles
    // counter-clockwise; swapping two corners turns their front outwards again.
    bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
      std::uint32_t a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
      if (mirrored) std::swap(b, c);
      out->triangles.insert(out->triangles.end(), {base + a, base + b, base + c});
    }
  }
  out->MarkChanged();
  return out;
}

}  // namespace engine
