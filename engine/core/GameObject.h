/*
 * Keeps a scene node's components and answers typed lookups over them. The components are owned
 * here through unique_ptr, and lookups hand out borrowed pointers. Child searches recurse through
 * the transform's children and parent searches follow parentObject(), both building on the test of
 * a single object's list. The templates at the end belong to Component and Scene but need the
 * complete GameObject, so code that calls them must include this header.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

/// A node of the scene: name, tag, layer, active flag, a transform and components.
class GameObject final : public Object {
 public:
  /// Objects are made by Scene::CreateGameObject or by instantiating a template.
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Dereferenced without a check: transform_ starts null, so it must be set before this or a child
  // search runs.
  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }
  std::string DescribeForLog() const override { return name_; }
  bool destroyPending() const { return destroyPending_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    // The callback mask has to be worked out here, where T is known; AttachComponent sees only a
    // Component. Moving the unique_ptr leaves the object in place, so the reference taken above
    // still holds.
    AttachComponent(std::move(owned), DetectCallbacks<T>());
    return component;
  }
  /// For components made by a factory (templates) whose callbacks were detected there.
  Component& AttachComponent(std::unique_ptr<Component> component, CallbackMask callbacks);

  template <class T>
  T* GetComponent() const {
    // dynamic_cast lets T be a base class or interface as well as the exact type; the first match
    // in list order wins.
    for (auto& c : components_) {
      if (auto* hit = dynamic_cast<T*>(c.get())) return hit;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* hit = dynamic_cast<T*>(c.get())) out.push_back(hit);
    }
    return out;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  /// Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // Returning here also cuts off the children, so an inactive object hides its whole branch.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* hit = GetComponent<T>()) return hit;
    for (Transform* child : transform_->children()) {
      if (auto* hit = child->gameObject().GetComponentInChildren<T>(includeInactive)) return hit;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// This object first, then each ancestor.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* go = this; go; go = go->parentObject()) {
      // Unlike in the child search, an inactive object is only stepped over, and the climb goes on
      // to its ancestors.
      if (!includeInactive && !go->activeInHierarchy_) continue;
      if (auto* hit = go->GetComponent<T>()) return hit;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const GameObject* go = this; go; go = go->parentObject()) {
      if (!includeInactive && !go->activeInHierarchy_) continue;
      for (T* hit : go->GetComponents<T>()) out.push_back(hit);
    }
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  GameObject* parentObject() const;

 private:
  friend class Scene;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    // One vector is passed down the recursion, so results land in visiting order without merging a
    // list per child.
    for (T* hit : GetComponents<T>()) out.push_back(hit);
    for (Transform* child : transform_->children()) child->gameObject().CollectInChildren(out, includeInactive);
  }
  void OnParentChanged();

  Scene* scene_;
  std::string name_;
  // An object whose tag was never set matches CompareTag("Untagged"), not the empty string.
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  Transform* transform_ = nullptr;
  // Growth moves the pointers, not the components, so raw pointers handed out earlier stay valid
  // when another is added.
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  // gameObject_ is dereferenced unchecked, and AddComponent attaches a component only after
  // constructing it, so the component's constructor is too early for this call.
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  // No flag is passed, so inactive objects are skipped, the component's own included.
  return gameObject_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* root : roots_) {
    for (T* hit : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(hit);
  }
  return out;
}

}  // namespace engine
