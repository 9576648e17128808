#pragma once
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace engine {

/// The state one engine's run keeps beside its scene: the clock, the random
/// stream, the log's sinks, preferences, asset caches, and the state behind
/// every other static facade (screen, input, tweens, the lists of cameras and
/// lights...). Each `Engine` owns one, so an engine's end ends its state and
/// the next engine starts clean. The facades read the running engine's set;
/// code that runs while no engine does (the command line, plain unit tests)
/// reads the process's idle set.
///
/// A service is any default-constructible type, made on first use and ended
/// in the reverse order of making, after the engine's scene and systems.
class Services {
 public:
  Services() = default;
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  static Services& Current() { return current_ ? *current_ : Idle(); }
  /// The set read while no engine runs.
  static Services& Idle();

  template <class T>
  T& Get() {
    static const std::size_t slot = SlotOf(typeid(T));
    if (slot < objects_.size() && objects_[slot]) return *static_cast<T*>(objects_[slot]);
    auto* made = new T();
    Adopt(slot, made, [](void* object) { delete static_cast<T*>(object); });
    return *made;
  }

 private:
  friend class Engine;
  struct Owned {
    std::size_t slot;
    void* object;
    void (*destroy)(void*);
  };
  /// One slot per type for the whole process, whichever library asks.
  static std::size_t SlotOf(const std::type_info& type);
  void Adopt(std::size_t slot, void* object, void (*destroy)(void*));

  std::vector<void*> objects_;  // by slot
  std::vector<Owned> owned_;    // in the order made
  static inline Services* current_ = nullptr;
};

}  // namespace engine
