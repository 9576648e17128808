/*
 * Turns JSON nodes into trees of game objects, and turns live trees back into the same JSON, which
 * is how a scene clones an object. Building has two passes: the first makes the objects, attaches
 * components and reads their fields, and the second resolves references between them. Both passes
 * run inside one scene batch, which is closed only after the references are set. Problems in the
 * data are gathered as text and returned beside the root, while the rest of the tree is still
 * built. When a tree is written, a shared root pointer decides whether a reference becomes a path
 * inside the tree or an id pointing out of it.
 */
#include "engine/core/Template.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// Limits how deep base templates nest, not how deep the hierarchy goes: depth grows by one when a
// node's "template" is built, and plain children keep their parent's depth. The outermost node has
// depth 0, so depth 32 still builds and 33 is refused.
constexpr int kMaxDepth = 32;

// Root of the tree being serialised, not owned, and null at other times. Reference fields written
// while it is null come out as JSON null.
const GameObject* g_cloneRoot = nullptr;

// Climbs from the target to the root collecting names, then joins them in reverse. The root's own
// name is left out, so a Wheel under Body under the root gives "Body/Wheel", and the root itself
// gives ".". The target must lie under the root, otherwise the climb runs on to the top of its own
// hierarchy.
std::string PathFromRoot(const GameObject& root, const GameObject& target) {
  if (&root == &target) return ".";
  std::vector<std::string> parts;
  for (const Transform* t = &target.transform(); t && t != &root.transform(); t = t->parent()) {
    parts.push_back(t->name());
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

/// Finds the object at `path` under `root`, then the first object or component
/// there that `pick` accepts (restricted to a type name after ':').
Object* ResolvePath(GameObject& root, const std::string& path, const std::function<Object*(Object&)>& pick) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (path.rfind("#id:", 0) == 0) {
    // A reference out of a cloned tree keeps pointing at the same object.
    unsigned index = 0, generation = 0;
    // "#id:12:3" gives index 12 and generation 3; both numbers must be present or the reference
    // resolves to nothing.
    if (std::sscanf(path.c_str(), "#id:%u:%u", &index, &generation) != 2) return nullptr;
    Object* target = ObjectRegistry::Resolve({index, generation});
    return target ? pick(*target) : nullptr;
  }
  std::string objectPath = path, typeName;
  // The last colon splits off the type: "Body/Wheel:Collider" looks for a Collider on the object
  // at Body/Wheel.
  if (auto colon = path.rfind(':'); colon != std::string::npos) {
    objectPath = path.substr(0, colon);
    typeName = path.substr(colon + 1);
  }
  // ":Collider" has an empty object part and so means a component on the root itself.
  Transform* t = objectPath.empty() || objectPath == "." ? &root.transform() : root.transform().Find(objectPath);
  if (!t) return nullptr;
  GameObject& object = t->gameObject();
  if (!typeName.empty()) {
    for (auto& c : object.components()) {
      if (TypeRegistry::NameOf(*c) == typeName) {
        // A component of the right type can still be turned down by pick, in which case the search
        // goes on to the next one of that type.
        if (Object* hit = pick(*c)) return hit;
      }
    }
    return nullptr;
  }
  // The object is offered before its components, so a field that accepts either gets the object.
  if (Object* hit = pick(object)) return hit;
  for (auto& c : object.components()) {
    if (Object* hit = pick(*c)) return hit;
  }
  return nullptr;
}

// Carries the state of one build. Nested Build calls add to the same error list and the same list
// of deferred contexts, so RunDeferred belongs after the outermost Build, and AllErrors after
// that.
class Builder {
 public:
  explicit Builder(Scene& scene) : scene_(scene) {}

  /// `fileRoot` is the root object of the file this node is written in (null
  /// for a file's own root node); `localRoot` the root relative paths start from.
  GameObject* Build(const Json& node, GameObject* parent, const std::string& file, int depth, GameObject* fileRoot,
                    GameObject* localRoot) {
    if (!node.is_object()) {
      Fail(file, "a node must be an object");
      return nullptr;
    }
    if (depth > kMaxDepth) {
      Fail(file, "templates nest too deeply (does one include itself?)");
      return nullptr;
    }
    GameObject* object = nullptr;
    bool hasBase = false;
    if (auto base = node.find("template"); base != node.end()) {
      if (!base->is_string()) {
        Fail(file, "\"template\" must be a resource path");
      } else {
        std::string basePath = base->get<std::string>();
        // The local pointer keeps the template alive while the nested Build reads its JSON by
        // reference.
        auto tmpl = Resources::LoadTemplate(basePath);
        if (!tmpl) {
          Fail(file, "missing template \"" + basePath + "\"");
        } else {
          // The base is built whole before this node adds anything to it. Null roots make the
          // template's own references start from its own root, not from the node that uses it.
          object = Build(tmpl->root(), parent, tmpl->path() + ".json", depth + 1, nullptr, nullptr);
          hasBase = object != nullptr;
        }
      }
    }
    // Reached without a base or when the base failed; the node's own content is then applied to a
    // plain object.
    if (!object) object = &scene_.CreateGameObject("GameObject", parent);
    if (!fileRoot) fileRoot = object;
    // A node built on a template refers into its own copy; "/" paths start at the file's root.
    if (hasBase || !localRoot) localRoot = object;
    GameObject* templateRoot = object;
    // Nested builds replace the resolver, so the current one is kept here and put back before
    // returning.
    auto previous = resolver_;
    Ref<GameObject> localRef(localRoot), fileRef(fileRoot);
    // Copies of this lambda are used after Build has returned, when references are resolved, so it
    // holds Refs and not raw pointers. "/Body" is looked up from the file's root and "Body" from
    // the local root.
    resolver_ = [localRef, fileRef](const std::string& path, const std::function<Object*(Object&)>& pick) -> Object* {
      bool absolute = !path.empty() && path[0] == '/';
      GameObject* r = absolute ? fileRef.Get() : localRef.Get();
      return r ? ResolvePath(*r, absolute ? path.substr(1) : path, pick) : nullptr;
    };

    // The header comes before the components because AddComponent uses the object's name in its
    // error messages.
    ApplyHeader(node, *object, file, true);
    if (auto components = node.find("components"); components != node.end()) {
      if (!components->is_array()) {
        Fail(file, "\"components\" must be a list");
      } else {
        for (std::size_t i = 0; i < components->size(); ++i) AddComponent((*components)[i], *object, file, i);
      }
    }
    if (auto children = node.find("children"); children != node.end()) {
      if (!children->is_array()) {
        Fail(file, "\"children\" must be a list");
      } else {
        // Children inherit the local root, so a relative path in a grandchild still starts there
        // and not at its direct parent.
        for (auto& child : *children) Build(child, object, file, depth, fileRoot, hasBase ? object : localRoot);
      }
    }
    if (auto sets = node.find("set"); sets != node.end()) {
      if (!sets->is_object()) {
        Fail(file, "\"set\" must be an object of paths");
      } else {
        // Applied last, so a path can reach the base's objects as well as children this node has
        // just added. This node's resolver is still in force, so references in the values start
        // from its roots.
        for (auto& [path, values] : sets->items()) ApplySet(*templateRoot, path, values, file);
      }
    }
    resolver_ = previous;
    return object;
  }

 private:
  void Fail(const std::string& file, const std::string& message) { merged_.push_back(file + ": " + message); }

 public:
  const std::vector<std::string>& AllErrors() const { return merged_; }

 private:
  // Serves both a node and a "set" entry. With allowStructure, the structural keys are passed over
  // because Build handles them; without it, component type names, "components" and "children" are
  // passed over because ApplySet does. Any other unknown key is reported.
  void ApplyHeader(const Json& node, GameObject& object, const std::string& file, bool allowStructure) {
    ReadContext local(file);
    for (auto& [key, value] : node.items()) {
      local.Push(key);
      if (key == "name") {
        if (value.is_string()) object.SetName(value.get<std::string>());
        else local.Fail("expected a string");
      } else if (key == "tag") {
        if (value.is_string()) object.SetTag(value.get<std::string>());
        else local.Fail("expected a string");
      } else if (key == "layer") {
        // Starts from the current value, as do the members below, so whatever ReadValue leaves
        // unwritten keeps what the base template gave.
        int layer = object.layer();
        ReadValue(value, layer, local);
        object.SetLayer(layer);
      } else if (key == "active") {
        bool active = object.activeSelf();
        ReadValue(value, active, local);
        object.SetActive(active);
      } else if (key == "position") {
        Vector3 p = object.transform().localPosition();
        ReadValue(value, p, local);
        object.transform().SetLocalPosition(p);
      } else if (key == "rotation") {
        Quaternion q = object.transform().localRotation();
        ReadValue(value, q, local);
        object.transform().SetLocalRotation(q);
      } else if (key == "scale") {
        Vector3 s = object.transform().localScale();
        ReadValue(value, s, local);
        object.transform().SetLocalScale(s);
      } else if (allowStructure && (key == "template" || key == "components" || key == "children" || key == "set" ||
                                    key == "comment" || key == "generatedBy")) {
      } else if (!allowStructure && (TypeRegistry::Find(key) || key == "components" || key == "children")) {
      } else {
        local.Fail("unknown member \"" + key + "\"");
      }
      local.Pop();
    }
    for (auto& e : local.errors()) merged_.push_back(e);
  }

  void ReadFields(Component& component, const TypeRegistry::Entry& entry, const Json& fields, const std::string& file,
                  const std::string& where) {
    ReadContext local(file);
    local.SetResolver(resolver_);
    local.Push(where);
    entry.read(component, fields, local);
    // The enabled flag belongs to Behaviour, so it is read here for every type; on other
    // components it has no effect.
    if (auto enabled = fields.find("enabled"); enabled != fields.end()) {
      if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        bool on = b->enabled();
        ReadValue(*enabled, on, local);
        b->SetEnabled(on);
      }
    }
    local.Pop();
    // Errors found so far are copied now, and RunDeferred later adds just the newer ones.
    for (auto& e : local.errors()) merged_.push_back(e);
    // References resolve once the whole tree exists.
    deferred_.push_back(std::move(local));
  }

  void AddComponent(const Json& spec, GameObject& object, const std::string& file, std::size_t index) {
    // Gives a location such as "Player.components[2]" for messages.
    std::string where = object.name() + ".components[" + std::to_string(index) + "]";
    if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string()) {
      merged_.push_back(file + ": " + where + ": a component needs a \"type\"");
      return;
    }
    std::string type = spec["type"].get<std::string>();
    const TypeRegistry::Entry* entry = TypeRegistry::Find(type);
    if (!entry || !entry->create) {
      merged_.push_back(file + ": " + where + ": unknown component type \"" + type + "\"");
      return;
    }
    Component& component = object.AttachComponent(entry->create(), entry->callbacks);
    // "type" names the component here, whatever fields of that name the component has.
    Json fields = spec;
    fields.erase("type");
    ReadFields(component, *entry, fields, file, where + "(" + type + ")");
  }

  // Changes an object already built, in a fixed order: header, added components, added children,
  // then fields keyed by component type. Because fields come last, they can also address a
  // component added by the same entry.
  void ApplySet(GameObject& root, const std::string& path, const Json& values, const std::string& file) {
    Transform* t = path.empty() || path == "." ? &root.transform() : root.transform().Find(path);
    if (!t) {
      merged_.push_back(file + ": set." + path + ": no object at this path in the template");
      return;
    }
    if (!values.is_object()) {
      merged_.push_back(file + ": set." + path + ": expected an object");
      return;
    }
    GameObject& target = t->gameObject();
    ApplyHeader(values, target, file, false);
    // A copy can also be given more: components and children added at a path.
    if (auto more = values.find("components"); more != values.end() && more->is_array()) {
      for (std::size_t i = 0; i < more->size(); ++i) AddComponent((*more)[i], target, file, i);
    }
    if (auto more = values.find("children"); more != values.end() && more->is_array()) {
      for (auto& child : *more) Build(child, &target, file, 1, &root, &root);
    }
    for (auto& [key, fields] : values.items()) {
      const TypeRegistry::Entry* entry = TypeRegistry::Find(key);
      // Keys that are not component types were already handled or reported by ApplyHeader.
      if (!entry) continue;
      Component* component = nullptr;
      for (auto& c : target.components()) {
        // With several components of one type, the first in the object's list receives the fields.
        if (TypeRegistry::NameOf(*c) == key) {
          component = c.get();
          break;
        }
      }
      if (!component) {
        merged_.push_back(file + ": set." + path + "." + key + ": the object has no such component");
        continue;
      }
      if (!fields.is_object()) {
        merged_.push_back(file + ": set." + path + "." + key + ": expected an object of fields");
        continue;
      }
      ReadFields(*component, *entry, fields, file, "set." + path + "." + key);
    }
  }

 public:
  void RunDeferred() {
    for (auto& local : deferred_) {
      // Marks where the new errors begin: with two errors before the fixups and three after, only
      // the third is added.
      std::size_t before = local.errors().size();
      local.RunFixups();
      for (std::size_t i = before; i < local.errors().size(); ++i) merged_.push_back(local.errors()[i]);
    }
    deferred_.clear();
  }

 private:
  Scene& scene_;
  ReadContext::Resolver resolver_;
  std::vector<std::string> merged_;
  std::vector<ReadContext> deferred_;
};

InstantiateResult Run(Scene& scene, const Json& node, const std::string& file, GameObject* parent,
                      std::optional<Vector3> position, std::optional<Quaternion> rotation) {
  InstantiateResult result;
  scene.BeginBatch();
  Builder builder(scene);
  GameObject* root = builder.Build(node, parent, file, 0, nullptr, nullptr);
  // Build returns null for a node that is not an object; a plain object takes its place so that
  // the batch has a root to close on.
  if (!root) root = &scene.CreateGameObject("GameObject", parent);
  // Must come before EndBatch, so that components wake with their references already set.
  builder.RunDeferred();
  // A position or rotation given by the caller replaces the one in the node, also before anything
  // wakes.
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  // Closing the batch runs component code that may destroy the root, so the result is read back
  // through a Ref afterwards.
  Ref<GameObject> ref(root);
  result.errors = builder.AllErrors();
  for (auto& e : result.errors) Log::Error(e);
  scene.EndBatch(*root);
  result.root = ref.Get();
  return result;
}

// Writes the forms that ResolvePath reads: "Body/Wheel:Collider" for a component inside the tree,
// so a clone refers to its own copy, and "#id:12:3" for a target outside it.
Json DescribeReferenceForClone(const Object* target) {
  if (!g_cloneRoot || !target) return nullptr;
  const GameObject* object = dynamic_cast<const GameObject*>(target);
  const Component* component = object ? nullptr : dynamic_cast<const Component*>(target);
  if (component) object = &component->gameObject();
  if (object && object->transform().IsChildOf(g_cloneRoot->transform())) {
    std::string path = PathFromRoot(*g_cloneRoot, *object);
    // A Transform gets no type suffix; its object's path is enough, since an untyped path also
    // searches the components.
    if (component && !dynamic_cast<const Transform*>(component)) path += ":" + TypeRegistry::NameOf(*component);
    return path;
  }
  ObjectId id = target->GetInstanceID();
  return "#id:" + std::to_string(id.index) + ":" + std::to_string(id.generation);
}
}  // namespace

namespace detail {
void WriteReference(Json& out, ObjectId id) {
  // Generation 0 stands for no object and is written as null without a lookup.
  out = DescribeReferenceForClone(id.generation == 0 ? nullptr : ObjectRegistry::Resolve(id));
}
}  // namespace detail

Template::Template(std::string path, Json root)
    : path_(std::move(path)), root_(std::make_unique<const Json>(std::move(root))) {}
Template::~Template() = default;

InstantiateResult Instantiate(Scene& scene, const Template& tmpl, GameObject* parent, std::optional<Vector3> position,
                              std::optional<Quaternion> rotation) {
  return Run(scene, tmpl.root(), tmpl.path() + ".json", parent, position, rotation);
}

InstantiateResult Instantiate(Scene& scene, const std::string& templatePath, GameObject* parent,
                              std::optional<Vector3> position, std::optional<Quaternion> rotation) {
  auto tmpl = Resources::LoadTemplate(templatePath);
  // Nothing is created in the scene here, unlike a missing base inside a node, which still yields
  // a plain object.
  if (!tmpl) {
    InstantiateResult result;
    result.errors.push_back(templatePath + ": missing template");
    Log::Error(result.errors.back());
    return result;
  }
  return Instantiate(scene, *tmpl, parent, position, rotation);
}

InstantiateResult InstantiateJson(Scene& scene, const Json& node, const std::string& file, GameObject* parent) {
  return Run(scene, node, file, parent, std::nullopt, std::nullopt);
}

namespace {
// Leaves out values a new object already has, such as layer 0 or being active. It relies on
// g_cloneRoot, so it is entered through SerializeTree.
Json SerializeNode(const GameObject& object) {
  Json node = Json::object();
  node["name"] = object.name();
  if (object.tag() != "Untagged") node["tag"] = object.tag();
  if (object.layer() != 0) node["layer"] = object.layer();
  if (!object.activeSelf()) node["active"] = false;
  WriteValue(node["position"], object.transform().localPosition());
  WriteValue(node["rotation"], object.transform().localRotation());
  WriteValue(node["scale"], object.transform().localScale());
  Json components = Json::array();
  for (auto& c : object.components()) {
    // The Transform is carried by position, rotation and scale in the header, so listing it as a
    // component would duplicate it.
    if (dynamic_cast<const Transform*>(c.get())) continue;
    const TypeRegistry::Entry* entry = TypeRegistry::Find(*c);
    if (!entry) continue;  // unregistered types can't be rebuilt by name
    Json spec = Json::object();
    spec["type"] = entry->name;
    // Only the disabled state is written; ReadFields restores it.
    if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) spec["enabled"] = false;
    entry->write(*c, spec);
    components.push_back(std::move(spec));
  }
  if (!components.empty()) node["components"] = std::move(components);
  Json children = Json::array();
  for (Transform* child : object.transform().children()) children.push_back(SerializeNode(child->gameObject()));
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}
}  // namespace

Json SerializeTree(const GameObject& root) {
  // The previous root is put back afterwards, so a nested call does not disturb an outer one.
  const GameObject* saved = g_cloneRoot;
  g_cloneRoot = &root;
  Json node = SerializeNode(root);
  g_cloneRoot = saved;
  return node;
}

GameObject& Scene::Clone(const GameObject& source, GameObject* parent) {
  Json node = SerializeTree(source);
  auto result = InstantiateJson(*this, node, "clone of " + source.name(), parent);
  // The node holds local values, which without a parent would be taken as world ones. A source at
  // x 1 under an unrotated, unscaled parent at x 10 would land at 1; this puts the clone at 11.
  // With a parent given, the local values are kept.
  if (!parent) result.root->transform().SetPositionAndRotation(source.transform().position(), source.transform().rotation());
  return *result.root;
}

std::shared_ptr<const Template> TemplateRef::Get() const {
  return path.empty() ? nullptr : Resources::LoadTemplate(path);
}

}  // namespace engine
