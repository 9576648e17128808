/*
 * Owns the game objects and drives their components through Awake, OnEnable, Start, the per-frame
 * callbacks, OnDisable and OnDestroy. Adding a component or changing activity leads to Activate or
 * Deactivate; newly enabled behaviours wait in pendingStarts_, and the update lists skip them
 * until RunPendingStarts has run. Destroy only queues, and FlushDestroyed does the removal through
 * DestroyImmediate. Callbacks can change the scene while it is being walked, so loops use Ref
 * handles, index bounds or nulled entries and check again before each call.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

Scene::Scene() = default;

// Clearing here lets OnDisable and OnDestroy run while the scene's members still exist.
Scene::~Scene() { Clear(); }

// Gives for example "Door (Hinge)", with "?" as the name when the component has no object.
std::string Component::DescribeForLog() const {
  return (gameObject_ ? gameObject_->name() : std::string("?")) + " (" + TypeName() + ")";
}

std::string Component::TypeName() const { return TypeRegistry::NameOf(*this); }

// The object is either in its parent's children or in roots_, never both. The reference stays
// valid when objects_ grows, since the vector holds pointers.
GameObject& Scene::CreateGameObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& object = *owned;
  objects_.push_back(std::move(owned));
  ++structureVersion_;
  if (parent) {
    object.transform_->parent_ = parent->transform_;
    parent->transform_->children_.push_back(object.transform_);
    object.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&object);
  }
  return object;
}

int Scene::RootIndexOf(const GameObject& object) const {
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

void Scene::OnComponentAdded(Component& component) {
  ++structureVersion_;
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (behaviour) {
    CallbackMask m = component.callbacks_;
    // Listed by callback bits alone, even when disabled or inactive; RunList tests the state on
    // each run. The order of adding is the order of calling.
    if (m & kFixedUpdate) fixedUpdates_.push_back(behaviour);
    if (m & kUpdate) updates_.push_back(behaviour);
    if (m & kLateUpdate) lateUpdates_.push_back(behaviour);
  }
  // During a batch nothing wakes here; EndBatch does it once the tree is built.
  if (batch_ == 0 && component.gameObject().activeInHierarchy()) Activate(component);
}

void Scene::Activate(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!component.awoken_) {
    // Set before the call, so a nested Activate from within Awake cannot run Awake twice.
    component.awoken_ = true;
    if (behaviour && (component.callbacks_ & kAwake)) Guarded(&component, "Awake", [&] { behaviour->Awake(); });
    // Awake may have deactivated or destroyed the object.
    if (!component.gameObject().activeInHierarchy()) return;
  }
  if (behaviour && behaviour->enabled()) DeliverEnable(*behaviour);
}

// Routines stopped here do not continue on reactivation; the behaviour has to start them again.
void Scene::Deactivate(Component& component) {
  if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
    DeliverDisable(*behaviour);
    routines_.StopAllOf(*behaviour);
  }
}

// enabledCalled_ pairs the callbacks: a second enable without a disable between does nothing, and
// a behaviour not yet awake is left for Activate.
void Scene::DeliverEnable(Behaviour& behaviour) {
  if (behaviour.enabledCalled_ || !behaviour.awoken_) return;
  behaviour.enabledCalled_ = true;
  if (behaviour.callbacks_ & kOnEnable) Guarded(&behaviour, "OnEnable", [&] { behaviour.OnEnable(); });
  // Behaviours with only update callbacks are queued as well, because RunList requires started_,
  // which RunPendingStarts sets.
  if (!behaviour.started_ && (behaviour.callbacks_ & (kStart | kUpdate | kFixedUpdate | kLateUpdate))) {
    pendingStarts_.push_back(Ref<Behaviour>(&behaviour));
  }
}

void Scene::DeliverDisable(Behaviour& behaviour) {
  if (!behaviour.enabledCalled_) return;
  behaviour.enabledCalled_ = false;
  if (behaviour.callbacks_ & kOnDisable) Guarded(&behaviour, "OnDisable", [&] { behaviour.OnDisable(); });
}

// Recomputes activity from the object's own flag and its parent. An unchanged result ends the
// walk, since the descendants depend on nothing else above them. An object with its own flag on
// under an inactive parent is inactive.
void Scene::RefreshActivation(GameObject& object) {
  GameObject* parent = object.parentObject();
  bool active = object.activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (active == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = active;
  ++structureVersion_;
  // Components may add or remove siblings from their callbacks; walk a snapshot of handles.
  std::vector<Ref<Component>> components;
  for (auto& c : object.components_) components.emplace_back(c.get());
  for (auto& ref : components) {
    Component* c = ref.Get();
    // A callback may switch the object back; that nested call has already handled the components,
    // so the rest of this pass is skipped.
    if (!c || object.activeInHierarchy_ != active) continue;
    if (active) {
      if (batch_ == 0) Activate(*c);
    } else {
      Deactivate(*c);
    }
  }
  std::vector<Ref<GameObject>> children;
  for (Transform* child : object.transform_->children()) children.emplace_back(&child->gameObject());
  for (auto& ref : children) {
    if (GameObject* child = ref.Get()) RefreshActivation(*child);
  }
}

// Expects the transform to have its new parent already. An object that becomes a root goes to the
// end of roots_.
void Scene::OnParentChanged(GameObject& object) {
  ++structureVersion_;
  bool isRoot = object.transform_->parent() == nullptr;
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  if (isRoot && it == roots_.end()) roots_.push_back(&object);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
  RefreshActivation(object);
}

void Scene::WakeTree(GameObject& object) {
  if (!object.activeInHierarchy_) return;
  std::vector<Ref<Component>> components;
  for (auto& c : object.components_) components.emplace_back(c.get());
  for (auto& ref : components) {
    Component* c = ref.Get();
    // Skips components that an earlier callback has already woken and enabled.
    if (c && object.activeInHierarchy_ && (!c->awoken_ || !c->enabledCalled_)) Activate(*c);
  }
  std::vector<Ref<GameObject>> children;
  for (Transform* child : object.transform_->children()) children.emplace_back(&child->gameObject());
  for (auto& ref : children) {
    if (GameObject* child = ref.Get()) WakeTree(*child);
  }
}

// Batches nest: going from 2 to 1 returns, and going from 1 to 0 wakes the tree. Only the root
// given to the outermost call is walked, so objects built in inner batches must hang below it to
// be woken here.
void Scene::EndBatch(GameObject& root) {
  if (--batch_ > 0) return;
  // Brings the count back to zero if there were more ends than begins.
  batch_ = 0;
  Ref<GameObject> guard(&root);
  WakeTree(root);
}

void Scene::RunPendingStarts() {
  // Start may enable more behaviours; they join the list and start in this pass.
  for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
    Behaviour* b = pendingStarts_[i].Get();
    // A behaviour disabled before its Start is dropped from the list; with started_ still false,
    // its next DeliverEnable queues it again.
    if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    if (b->callbacks_ & kStart) Guarded(b, "Start", [&] { b->Start(); });
  }
  pendingStarts_.clear();
}

// While iterating_ is above zero, Unlist writes null instead of erasing, so the index and count
// here stay valid. It is a depth counter because a callback may cause a nested run.
void Scene::RunList(std::vector<Behaviour*>& list, CallbackBits, const char* what, void (Behaviour::*method)()) {
  ++iterating_;
  std::size_t count = list.size();  // behaviours added now start next frame
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    if (!b || !b->started_ || !b->enabled() || !b->gameObject().activeInHierarchy()) continue;
    Guarded(b, what, [&] { (b->*method)(); });
  }
  if (--iterating_ == 0 && needsCompaction_) {
    // Unlist can leave nulls in all three lists, whichever one was running, so all are compacted.
    for (auto* l : {&fixedUpdates_, &updates_, &lateUpdates_}) std::erase(*l, nullptr);
    needsCompaction_ = false;
  }
}

void Scene::RunFixedUpdate() { RunList(fixedUpdates_, kFixedUpdate, "FixedUpdate", &Behaviour::FixedUpdate); }
void Scene::RunUpdate() { RunList(updates_, kUpdate, "Update", &Behaviour::Update); }
void Scene::RunLateUpdate() { RunList(lateUpdates_, kLateUpdate, "LateUpdate", &Behaviour::LateUpdate); }

// Reaches this object's own behaviours, not its children's. Targets are gathered first and tested
// again at delivery, as an earlier handler may disable or destroy a later one.
void Scene::SendMessage(GameObject& object, CallbackBits bit, const char* what,
                        const std::function<void(Behaviour&)>& invoke) {
  if (!object.activeInHierarchy_) return;
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : object.components_) {
    if ((c->callbacks_ & bit) == 0) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
  }
  for (auto& ref : targets) {
    Behaviour* b = ref.Get();
    if (b && b->isActiveAndEnabled()) Guarded(b, what, [&] { invoke(*b); });
  }
}

// Marks the whole subtree, so a later Destroy on a child returns early and only the top object is
// queued.
void Scene::MarkDestroyPending(GameObject& object) {
  object.destroyPending_ = true;
  for (Transform* child : object.transform_->children()) MarkDestroyPending(child->gameObject());
}

void Scene::Destroy(GameObject& object) {
  if (object.destroyPending_) return;
  MarkDestroyPending(object);
  pendingDestroyObjects_.emplace_back(&object);
}

// An object cannot be without its transform, so destroying the transform destroys the object.
void Scene::Destroy(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    Destroy(component.gameObject());
    return;
  }
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  pendingDestroyComponents_.emplace_back(&component);
}

void Scene::FlushDestroyed() {
  // Destroying may queue more (OnDestroy handlers); keep going until none are left.
  while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
    // Moving the queue out lets handlers append to the member while this batch is walked. The
    // clear after it is needed because a moved-from vector has no guaranteed content.
    auto components = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (auto& ref : components) {
      if (Component* c = ref.Get()) DestroyImmediate(*c);
    }
    auto objects = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    for (auto& ref : objects) {
      if (GameObject* o = ref.Get()) DestroyImmediate(*o);
    }
  }
}

void Scene::Unlist(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  for (auto* list : {&fixedUpdates_, &updates_, &lateUpdates_}) {
    for (auto& entry : *list) {
      if (entry == behaviour) {
        // Nulled rather than erased, since RunList may be in the middle of this list. Outside a
        // run the compaction below happens at once.
        entry = nullptr;
        needsCompaction_ = true;
      }
    }
  }
  if (iterating_ == 0 && needsCompaction_) {
    for (auto* l : {&fixedUpdates_, &updates_, &lateUpdates_}) std::erase(*l, nullptr);
    needsCompaction_ = false;
  }
  routines_.StopAllOf(*behaviour);
}

void Scene::DestroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    DestroyImmediate(component.gameObject());
    return;
  }
  GameObject& object = component.gameObject();
  Ref<Component> ref(&component);
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    DeliverDisable(*b);
    // OnDisable may already have destroyed the component, so the handle is tested before it is
    // touched. One that never woke gets no OnDestroy.
    if (ref && component.awoken_ && (component.callbacks_ & kOnDestroy)) Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
  }
  if (!ref) return;
  Unlist(component);
  auto& list = object.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; });
  if (it != list.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
    ++structureVersion_;
  }
}

// Frees nothing: it takes the subtree's behaviours out of the update lists and stops their
// routines, so no list points at them when DestroyImmediate releases the memory.
void Scene::DestroyTree(GameObject& object) {
  std::vector<Ref<GameObject>> children;
  for (Transform* child : object.transform_->children()) children.emplace_back(&child->gameObject());
  for (auto& ref : children) {
    if (GameObject* child = ref.Get()) DestroyTree(*child);
  }
  for (auto& c : object.components_) {
    Unlist(*c);
  }
}

// Works in phases over the whole subtree: disable, OnDestroy, unlist, detach, free. After each
// phase that runs callbacks the handle is tested, since a callback may have destroyed this same
// object.
void Scene::DestroyImmediate(GameObject& object) {
  Ref<GameObject> ref(&object);
  object.destroyPending_ = true;
  // Disable the subtree first, so OnDisable comes before any OnDestroy.
  if (object.activeInHierarchy_) {
    // Clearing the object's own flag makes RefreshActivation compute inactive and carry OnDisable
    // down the tree.
    object.activeSelf_ = false;
    RefreshActivation(object);
  }
  if (!ref) return;
  std::vector<Ref<Component>> doomed;
  // Collects parents before children, so for A holding B holding C, OnDestroy runs A, B, C; gather
  // below frees C, B, A.
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    for (auto& c : o.components_) doomed.emplace_back(c.get());
    for (Transform* child : o.transform_->children()) collect(child->gameObject());
  };
  collect(object);
  for (auto& c : doomed) {
    Component* component = c.Get();
    auto* b = dynamic_cast<Behaviour*>(component);
    if (b && b->awoken_ && (b->callbacks_ & kOnDestroy)) Guarded(b, "OnDestroy", [&] { b->OnDestroy(); });
  }
  if (!ref) return;
  DestroyTree(object);
  ++structureVersion_;
  // Detach from the hierarchy, then free the subtree, children first.
  if (Transform* parent = object.transform_->parent_) {
    std::erase(parent->children_, object.transform_);
  } else {
    std::erase(roots_, &object);
  }
  std::vector<GameObject*> subtree;
  std::function<void(GameObject&)> gather = [&](GameObject& o) {
    for (Transform* child : o.transform_->children()) gather(child->gameObject());
    subtree.push_back(&o);
  };
  gather(object);
  for (GameObject* o : subtree) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
    if (it != objects_.end()) {
      // Swaps with the last entry to avoid shifting the vector. objects_ therefore has no lasting
      // order; roots_ and children_ carry it.
      std::unique_ptr<GameObject> owned = std::move(*it);
      *it = std::move(objects_.back());
      objects_.pop_back();
      // The children were freed earlier in this loop, so these pointers no longer refer to live
      // transforms.
      owned->transform_->children_.clear();
      owned.reset();
    }
  }
}

// Reads roots_ anew on each pass, because callbacks may add or remove roots while it empties.
void Scene::Clear() {
  while (!roots_.empty()) DestroyImmediate(*roots_.back());
  // Emptied last, since OnDisable and OnDestroy handlers may have queued more during the loop.
  pendingDestroyObjects_.clear();
  pendingDestroyComponents_.clear();
  pendingStarts_.clear();
  routines_.Clear();
}

// With a slash, the first part names a root and the rest goes to Transform::Find:
// "Level/Door/Handle" looks for "Door/Handle" under "Level". Without one, it searches depth first
// in root order and returns the first match. Inactive objects are not returned.
GameObject* Scene::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots_) {
      // Roots may share a name, so a miss or an inactive hit under one moves on to the next.
      if (root->name() != rootName) continue;
      if (Transform* t = root->transform().Find(path.substr(slash + 1))) {
        if (t->gameObject().activeInHierarchy()) return &t->gameObject();
      }
    }
    return nullptr;
  }
  std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
    // Nothing below an inactive object can be active, so the whole branch is skipped.
    if (!o.activeInHierarchy_) return nullptr;
    if (o.name() == nameOrPath) return &o;
    for (Transform* child : o.transform_->children()) {
      if (GameObject* hit = search(child->gameObject())) return hit;
    }
    return nullptr;
  };
  for (GameObject* root : roots_) {
    if (GameObject* hit = search(*root)) return hit;
  }
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  std::function<void(GameObject&)> search = [&](GameObject& o) {
    if (!o.activeInHierarchy_) return;
    if (o.tag() == tag) out.push_back(&o);
    for (Transform* child : o.transform_->children()) search(child->gameObject());
  };
  for (GameObject* root : roots_) search(*root);
  return out;
}

// Returns the first match in depth-first order but walks the full scene to get it, so the cost is
// the same as for the whole list.
GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
