/*
 * Ties an object to its components and its scene: building and attaching set the back pointers,
 * and changes of active or enabled state are stored here and then handed to the scene, which
 * carries them out.
 */
#include "engine/core/GameObject.h"

namespace engine {

// The transform is wired by hand, not through AttachComponent, so the scene gets no
// OnComponentAdded for it from here; it is the first component and so the last destroyed.
GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = this;
  transform_ = transform.get();
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Later components may refer to earlier ones (the transform first of all) while they go.
  while (!components_.empty()) components_.pop_back();
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component, CallbackMask callbacks) {
  Component& c = *component;
  c.gameObject_ = this;
  c.callbacks_ = callbacks;
  components_.push_back(std::move(component));
  // Called last, when the component is owned and has its object and callback mask, so the scene
  // can rely on them.
  scene_->OnComponentAdded(c);
  return c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ++scene_->structureVersion_;
  scene_->RefreshActivation(*this);
}

GameObject* GameObject::parentObject() const {
  Transform* parent = transform_->parent();
  return parent ? &parent->gameObject() : nullptr;
}

void GameObject::OnParentChanged() { scene_->OnParentChanged(*this); }

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }
Scene& Component::scene() const { return gameObject_->scene(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = scene();
  ++s.structureVersion_;
  // On an inactive object the flag and the version change, but no enable or disable is delivered
  // now.
  if (!gameObject().activeInHierarchy()) return;
  if (enabled) {
    s.DeliverEnable(*this);
  } else {
    s.DeliverDisable(*this);
  }
}

bool Behaviour::isActiveAndEnabled() const {
  // An object waiting to be destroyed already counts as inactive here.
  return enabled_ && gameObject().activeInHierarchy() && !gameObject().destroyPending();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return scene().routines().Start(*this, std::move(routine)); }
void Behaviour::StopRoutine(const RoutineHandle& handle) { scene().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { scene().routines().StopAllOf(*this); }

}  // namespace engine
