#pragma once
// A humanoid ragdoll for tests and benchmarks: the same description builds it
// from engine components (BuildRagdoll) or, for comparison, directly in Bullet.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace ragdoll {

enum class Shape { Box, Sphere, Capsule };
enum class JointType { None, Cone, Hinge };

struct Part {
  const char* name;
  int parent;                  // index of the part it hangs from, -1 for the pelvis
  Shape shape;
  engine::Vector3 size;        // box: full size; sphere: (radius); capsule: (radius, height)
  engine::Vector3 position;    // centre, relative to the ragdoll's root, standing
  float mass;
  JointType joint;
  engine::Vector3 anchor;      // joint point in the part's own frame
  float lowX, highX, limitY, limitZ;  // degrees
  const char* option;          // "" always; "spine", "hands", "feet" when asked for
};

// y up, facing +z, arms hanging down. Total height about 1.8.
inline const std::vector<Part>& Parts() {
  using engine::Vector3;
  static const std::vector<Part> parts = {
      {"Pelvis", -1, Shape::Box, {0.30f, 0.20f, 0.20f}, {0, 1.00f, 0}, 3.0f, JointType::None, {0, 0, 0}, 0, 0, 0, 0, ""},
      {"Spine", 0, Shape::Box, {0.28f, 0.20f, 0.18f}, {0, 1.21f, 0}, 2.5f, JointType::Cone, {0, -0.105f, 0}, -20, 20, 15, 10, "spine"},
      {"Chest", 1, Shape::Box, {0.34f, 0.26f, 0.20f}, {0, 1.445f, 0}, 3.0f, JointType::Cone, {0, -0.13f, 0}, -20, 20, 15, 10, ""},
      {"Head", 2, Shape::Sphere, {0.11f, 0, 0}, {0, 1.70f, 0}, 1.5f, JointType::Cone, {0, -0.125f, 0}, -40, 25, 25, 25, ""},
      {"UpperArmL", 2, Shape::Capsule, {0.05f, 0.30f, 0}, {-0.23f, 1.40f, 0}, 1.0f, JointType::Cone, {0, 0.15f, 0}, -70, 10, 50, 50, ""},
      {"LowerArmL", 4, Shape::Capsule, {0.045f, 0.28f, 0}, {-0.23f, 1.11f, 0}, 0.8f, JointType::Hinge, {0, 0.14f, 0}, -90, 0, 0, 0, ""},
      {"HandL", 5, Shape::Box, {0.08f, 0.12f, 0.04f}, {-0.23f, 0.905f, 0}, 0.3f, JointType::Cone, {0, 0.065f, 0}, -30, 30, 20, 20, "hands"},
      {"UpperArmR", 2, Shape::Capsule, {0.05f, 0.30f, 0}, {0.23f, 1.40f, 0}, 1.0f, JointType::Cone, {0, 0.15f, 0}, -70, 10, 50, 50, ""},
      {"LowerArmR", 7, Shape::Capsule, {0.045f, 0.28f, 0}, {0.23f, 1.11f, 0}, 0.8f, JointType::Hinge, {0, 0.14f, 0}, -90, 0, 0, 0, ""},
      {"HandR", 8, Shape::Box, {0.08f, 0.12f, 0.04f}, {0.23f, 0.905f, 0}, 0.3f, JointType::Cone, {0, 0.065f, 0}, -30, 30, 20, 20, "hands"},
      {"UpperLegL", 0, Shape::Capsule, {0.07f, 0.45f, 0}, {-0.10f, 0.68f, 0}, 2.0f, JointType::Cone, {0, 0.225f, 0}, -20, 70, 30, 30, ""},
      {"LowerLegL", 10, Shape::Capsule, {0.06f, 0.42f, 0}, {-0.10f, 0.245f, 0}, 1.5f, JointType::Hinge, {0, 0.21f, 0}, -80, 0, 0, 0, ""},
      {"FootL", 11, Shape::Box, {0.10f, 0.06f, 0.20f}, {-0.10f, 0.0f, 0.05f}, 0.5f, JointType::Cone, {0, 0.03f, -0.05f}, -30, 30, 10, 10, "feet"},
      {"UpperLegR", 0, Shape::Capsule, {0.07f, 0.45f, 0}, {0.10f, 0.68f, 0}, 2.0f, JointType::Cone, {0, 0.225f, 0}, -20, 70, 30, 30, ""},
      {"LowerLegR", 13, Shape::Capsule, {0.06f, 0.42f, 0}, {0.10f, 0.245f, 0}, 1.5f, JointType::Hinge, {0, 0.21f, 0}, -80, 0, 0, 0, ""},
      {"FootR", 14, Shape::Box, {0.10f, 0.06f, 0.20f}, {0.10f, 0.0f, 0.05f}, 0.5f, JointType::Cone, {0, 0.03f, -0.05f}, -30, 30, 10, 10, "feet"},
  };
  return parts;
}

struct Options {
  bool spine = true;
  bool hands = false;
  bool feet = false;
  /// 11 bodies: pelvis, chest, head, arms and legs.
  static Options Eleven() { return {false, false, false}; }
  /// 13 bodies: the eleven plus hands.
  static Options Thirteen() { return {false, true, false}; }
  static Options Full() { return {true, true, true}; }
  bool Wants(const Part& p) const {
    std::string o = p.option;
    return o.empty() || (o == "spine" && spine) || (o == "hands" && hands) || (o == "feet" && feet);
  }
};

/// The parts in use, with parents remapped past the left-out ones (a chest without spine hangs from the pelvis).
struct Layout {
  std::vector<Part> parts;
  std::vector<int> parent;  // into parts
};

inline Layout MakeLayout(const Options& options) {
  Layout out;
  const auto& all = Parts();
  std::vector<int> index(all.size(), -1);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!options.Wants(all[i])) continue;
    int p = all[i].parent;
    while (p >= 0 && index[static_cast<std::size_t>(p)] < 0) p = all[static_cast<std::size_t>(p)].parent;
    index[i] = static_cast<int>(out.parts.size());
    out.parts.push_back(all[i]);
    out.parent.push_back(p >= 0 ? index[static_cast<std::size_t>(p)] : -1);
  }
  return out;
}

struct Ragdoll {
  engine::GameObject* root = nullptr;
  std::vector<engine::Ref<engine::Rigidbody>> bodies;   // in layout order, pelvis first
  std::vector<engine::Ref<engine::Rigidbody>> upper;    // the lowest upper body, the one below the head, the head
  std::vector<engine::Ref<engine::Joint>> joints;
  engine::Rigidbody& Body(const std::string& name) const {
    for (auto& b : bodies) {
      if (b->gameObject().name() == name) return *b;
    }
    throw std::out_of_range("no ragdoll part " + name);
  }
};

/// Builds the ragdoll from components: one object per part, nested as a
/// skeleton, each with a Rigidbody, a collider and (but the pelvis) a joint to its parent.
inline Ragdoll BuildRagdoll(engine::Scene& scene, const engine::Vector3& at, const Options& options = {},
                            const std::string& name = "Ragdoll") {
  using namespace engine;
  Layout layout = MakeLayout(options);
  Ragdoll r;
  r.root = &scene.CreateGameObject(name);
  r.root->transform().SetPosition(at);
  std::vector<GameObject*> objects;
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    const Part& p = layout.parts[i];
    int parent = layout.parent[i];
    GameObject& go = scene.CreateGameObject(p.name, parent >= 0 ? objects[static_cast<std::size_t>(parent)] : r.root);
    go.transform().SetPosition(at + p.position);
    objects.push_back(&go);
    switch (p.shape) {
      case Shape::Box: go.AddComponent<BoxCollider>().size = p.size; break;
      case Shape::Sphere: go.AddComponent<SphereCollider>().radius = p.size.x; break;
      case Shape::Capsule: {
        auto& c = go.AddComponent<CapsuleCollider>();
        c.radius = p.size.x;
        c.height = p.size.y;
        c.direction = 1;
        break;
      }
    }
    auto& rb = go.AddComponent<Rigidbody>();
    rb.mass = p.mass;
    rb.drag = 0.1f;
    rb.angularDrag = 0.5f;
    r.bodies.emplace_back(&rb);
  }
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    const Part& p = layout.parts[i];
    int parent = layout.parent[i];
    if (parent < 0) continue;
    GameObject& go = *objects[i];
    auto& j = go.AddComponent<ConfigurableJoint>();
    j.connectedBody = r.bodies[static_cast<std::size_t>(parent)];
    j.anchor = p.anchor;
    j.axis = {1, 0, 0};
    j.secondaryAxis = {0, 1, 0};
    j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
    j.angularXMotion = ConfigurableJointMotion::Limited;
    j.lowAngularXLimit.limit = p.lowX;
    j.highAngularXLimit.limit = p.highX;
    if (p.joint == JointType::Hinge) {
      j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
    } else {
      j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Limited;
      j.angularYLimit.limit = p.limitY;
      j.angularZLimit.limit = p.limitZ;
    }
    r.joints.emplace_back(&j);
  }
  auto find = [&](const char* n) -> Ref<Rigidbody> {
    for (auto& b : r.bodies) {
      if (b->gameObject().name() == n) return b;
    }
    return {};
  };
  r.upper = {options.spine ? find("Spine") : find("Pelvis"), find("Chest"), find("Head")};
  return r;
}

}  // namespace ragdoll
