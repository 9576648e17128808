#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

class GameObject;
class Template;

/// Owns the objects of one world and runs their callbacks in the engine's order.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject& CreateGameObject(std::string name = "GameObject", GameObject* parent = nullptr);
  /// A fresh copy of an object tree, with fresh component state copied from the
  /// source's serialised fields (see Reflection.h); in-tree references are remapped.
  GameObject& Clone(const GameObject& source, GameObject* parent = nullptr);

  /// Takes effect at the end of the frame (FlushDestroyed).
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);
  /// Destroys every object now.
  void Clear();

  /// The first active object with this name, searching all objects; a path with '/' walks from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  /// Components of type T on active objects (all objects when asked).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }
  int RootIndexOf(const GameObject& object) const;
  /// Incremented whenever objects or components come or go, an object is
  /// reparented, reordered among its siblings or (de)activated, or a
  /// behaviour is enabled or disabled; caches built from a walk of the
  /// hierarchy compare it to know when to walk again.
  std::uint64_t structureVersion() const { return structureVersion_; }

  // Frame-loop phases, called by the Engine in order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines() { routines_.Tick(); }
  void RunLateUpdate();
  void FlushDestroyed();

  /// Calls `invoke` on every active, enabled behaviour of `object` that
  /// declares `bit`, each behind the error boundary. For physics and render messages.
  void SendMessage(GameObject& object, CallbackBits bit, const char* what,
                   const std::function<void(Behaviour&)>& invoke);

  RoutineScheduler& routines() { return routines_; }

  /// While a batch is open, new components are not awoken; closing it wakes
  /// the whole tree at once, so every field of a template is set before any Awake.
  void BeginBatch() { ++batch_; }
  void EndBatch(GameObject& root);

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  void OnComponentAdded(Component& component);
  void RefreshActivation(GameObject& object);
  void Activate(Component& component);
  void Deactivate(Component& component);
  void DeliverEnable(Behaviour& behaviour);
  void DeliverDisable(Behaviour& behaviour);
  void WakeTree(GameObject& object);
  void MarkDestroyPending(GameObject& object);
  void DestroyTree(GameObject& object);
  void Unlist(Component& component);
  void OnParentChanged(GameObject& object);
  void RunList(std::vector<Behaviour*>& list, CallbackBits bit, const char* what, void (Behaviour::*method)());

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> fixedUpdates_, updates_, lateUpdates_;
  std::vector<Ref<Behaviour>> pendingStarts_;
  std::vector<Ref<GameObject>> pendingDestroyObjects_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  RoutineScheduler routines_;
  std::uint64_t structureVersion_ = 0;
  int batch_ = 0;
  int iterating_ = 0;
  bool needsCompaction_ = false;
};

}  // namespace engine

