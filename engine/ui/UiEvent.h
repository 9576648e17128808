#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/ErrorBoundary.h"

namespace engine {

class Object;

/// A list of listeners a UI control calls (a button's click, a toggle's value).
/// Each listener runs behind the error boundary, so one that throws is logged
/// and the rest still run. Listeners may add or remove listeners while called;
/// the change applies from the next Invoke.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  /// `owner` and `what` name the event in error log lines.
  UiEvent(const Object* owner, const char* what) : owner_(owner), what_(what) {}
  void SetOwner(const Object* owner, const char* what) {
    owner_ = owner;
    what_ = what;
  }

  /// Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& entry : snapshot) Guarded(owner_, what_, [&] { entry.listener(args...); });
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
  const Object* owner_ = nullptr;
  const char* what_ = "UI event";
};

}  // namespace engine
