#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class RoutineHandle;
class Routine;

/// Engine callbacks a behaviour can declare by overriding them. Only declared
/// callbacks are ever invoked, so an object with none costs the frame loop nothing.
enum CallbackBits : std::uint32_t {
  kAwake = 1u << 0,
  kOnEnable = 1u << 1,
  kStart = 1u << 2,
  kUpdate = 1u << 3,
  kFixedUpdate = 1u << 4,
  kLateUpdate = 1u << 5,
  kOnDisable = 1u << 6,
  kOnDestroy = 1u << 7,
  kCollisionEnter = 1u << 8,
  kCollisionStay = 1u << 9,
  kCollisionExit = 1u << 10,
  kTriggerEnter = 1u << 11,
  kTriggerStay = 1u << 12,
  kTriggerExit = 1u << 13,
  kParticleCollision = 1u << 14,
  kBecameVisible = 1u << 15,
  kBecameInvisible = 1u << 16,
};
using CallbackMask = std::uint32_t;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;
  Scene& scene() const;
  std::string DescribeForLog() const override;
  /// The registered type name (the one templates use), or the C++ name.
  virtual std::string TypeName() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  CallbackMask declaredCallbacks() const { return callbacks_; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  CallbackMask callbacks_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyPending_ = false;
};

/// A component that can be enabled and disabled and receives engine callbacks.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnParticleCollision(GameObject&) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

  /// Runs the routine at once up to its first wait, then resumes it in the
  /// frame's routine slot until it ends, this behaviour is destroyed or its
  /// object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 private:
  bool enabled_ = true;
};

/// Which callbacks T overrides: a member pointer to a callback T inherits
/// unchanged has Behaviour's type; an overriding one names a derived class.
template <class T>
constexpr CallbackMask DetectCallbacks() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    CallbackMask m = 0;
#define ENGINE_DETECT(fn, bit) \
  if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Behaviour::fn)>) m |= bit;
    ENGINE_DETECT(Awake, kAwake)
    ENGINE_DETECT(OnEnable, kOnEnable)
    ENGINE_DETECT(Start, kStart)
    ENGINE_DETECT(Update, kUpdate)
    ENGINE_DETECT(FixedUpdate, kFixedUpdate)
    ENGINE_DETECT(LateUpdate, kLateUpdate)
    ENGINE_DETECT(OnDisable, kOnDisable)
    ENGINE_DETECT(OnDestroy, kOnDestroy)
    ENGINE_DETECT(OnCollisionEnter, kCollisionEnter)
    ENGINE_DETECT(OnCollisionStay, kCollisionStay)
    ENGINE_DETECT(OnCollisionExit, kCollisionExit)
    ENGINE_DETECT(OnTriggerEnter, kTriggerEnter)
    ENGINE_DETECT(OnTriggerStay, kTriggerStay)
    ENGINE_DETECT(OnTriggerExit, kTriggerExit)
    ENGINE_DETECT(OnParticleCollision, kParticleCollision)
    ENGINE_DETECT(OnBecameVisible, kBecameVisible)
    ENGINE_DETECT(OnBecameInvisible, kBecameInvisible)
#undef ENGINE_DETECT
    return m;
  }
}

}  // namespace engine
