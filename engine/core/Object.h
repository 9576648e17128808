#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

/// Thrown when a null or destroyed handle is dereferenced. The error boundary
/// catches it like any other exception, so a missing reference is a log line.
class MissingReferenceError : public std::runtime_error {
 public:
  explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

/// A generational id: the slot index plus the generation the slot had when the
/// object was registered. A destroyed object's slot moves to a new generation,
/// so every id that still names it stops resolving.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  friend bool operator==(ObjectId, ObjectId) = default;
};

class Object;

/// Process-wide table from ids to live objects. Single-threaded like the rest of the engine.
class ObjectRegistry {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static std::size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
  static std::vector<std::uint32_t>& FreeList();
};

/// Base of everything a handle can name: game objects and components.
class Object {
 public:
  Object() : id_(ObjectRegistry::Register(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { ObjectRegistry::Unregister(id_); }

  ObjectId GetInstanceID() const { return id_; }
  virtual std::string DescribeForLog() const = 0;

 private:
  ObjectId id_;
};

/// A weak handle to an Object-derived T, or to an interface that Object-derived
/// classes implement. Compares equal to null once the target
/// is destroyed; dereferencing it then throws MissingReferenceError.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target && AsObject(target) ? AsObject(target)->GetInstanceID() : ObjectId{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  /// Null when the target is gone; never a dangling pointer.
  T* Get() const {
    if (id_.generation == 0) return nullptr;
    Object* object = ObjectRegistry::Resolve(id_);
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(object);
    } else {
      return dynamic_cast<T*>(object);
    }
  }
  T& operator*() const { return Checked(); }
  T* operator->() const { return &Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }

  /// Downcast when the target is a U; null otherwise.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.IsNull(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  static const Object* AsObject(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return target;
    } else {
      return dynamic_cast<const Object*>(target);
    }
  }
  T& Checked() const {
    T* target = Get();
    if (!target) {
      throw MissingReferenceError(id_.generation == 0 ? "null reference: the handle was never assigned"
                                                      : "null reference: the object has been destroyed");
    }
    return *target;
  }
  ObjectId id_{};
};

}  // namespace engine
