#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class GameObject;
class Scene;

/// An object template: a JSON tree of objects and their components.
///
/// A node: "name", "tag", "layer", "active", "position", "rotation" (Euler
/// degrees {x,y,z} or a quaternion {x,y,z,w}), "scale", "components" (each
/// {"type": registered name, "enabled": bool, fields...}), "children" (nodes).
/// A node with "template": "Path" starts from that template's tree; its own
/// members override the copy's root, and "set": {"child/path": {...}} sets
/// members and component fields ("TypeName": {fields}) inside the copy.
/// References between objects are paths from the template's root. "comment"
/// and "generatedBy" (the tool that writes the file) are notes for people.
class Template {
 public:
  Template(std::string path, Json root);
  ~Template();
  const std::string& path() const { return path_; }
  const Json& root() const { return *root_; }

 private:
  std::string path_;
  std::unique_ptr<const Json> root_;
};

struct InstantiateResult {
  GameObject* root = nullptr;
  /// Every fault found, each naming the file and the place; also logged.
  std::vector<std::string> errors;
};

/// Builds a fresh object tree from a template. Faults are logged and skipped;
/// what is valid is built. Awake and OnEnable run once every field is set.
InstantiateResult Instantiate(Scene& scene, const Template& tmpl, GameObject* parent = nullptr,
                              std::optional<Vector3> position = std::nullopt,
                              std::optional<Quaternion> rotation = std::nullopt);
/// By resource path; a missing template gives a null root and an error.
InstantiateResult Instantiate(Scene& scene, const std::string& templatePath, GameObject* parent = nullptr,
                              std::optional<Vector3> position = std::nullopt,
                              std::optional<Quaternion> rotation = std::nullopt);
/// A node given directly, for tests and tools; `file` names it in errors.
InstantiateResult InstantiateJson(Scene& scene, const Json& node, const std::string& file, GameObject* parent = nullptr);

/// The template a tree would be saved as (references within it as paths).
Json SerializeTree(const GameObject& root);

/// A template named by resource path, loaded on first use.
struct TemplateRef {
  std::string path;
  std::shared_ptr<const Template> Get() const;
  bool empty() const { return path.empty(); }
  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};
template <>
struct FieldCodec<TemplateRef> {
  static constexpr bool kUnchangedOnFailure = true;
  static void Write(Json& out, const TemplateRef& ref) { json::WritePathOrNull(out, ref.path); }
  static void Read(const Json& in, TemplateRef& ref, ReadContext& ctx) {
    detail::ReadPath(in, ref.path, ctx, "expected a template path (string)");
  }
};

}  // namespace engine
