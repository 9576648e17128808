#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ErrorBoundary.h"

namespace Vexlo::HyperCasual {

/// A callback list of a stand-in SDK: subscribe, unsubscribe, and invoke every
/// subscriber behind the error boundary, so a failing handler never stops the
/// SDK nor the others. Handlers may unsubscribe (themselves or others) while
/// the event is being delivered.
template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;

  std::uint64_t Add(Handler handler) {
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }
  void Remove(std::uint64_t id) {
    for (auto& h : handlers_) {
      if (h.id == id) h.id = 0;
    }
  }
  void Clear() { handlers_.clear(); }
  std::size_t count() const {
    std::size_t n = 0;
    for (auto& h : handlers_) n += h.id != 0;
    return n;
  }
  void Invoke(std::string_view what, Args... args) {
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (!IsLive(h.id)) continue;
      engine::Guarded(nullptr, what, [&] { h.handler(args...); });
    }
    std::erase_if(handlers_, [](const Entry& e) { return e.id == 0; });
  }

 private:
  struct Entry {
    std::uint64_t id;
    Handler handler;
  };
  bool IsLive(std::uint64_t id) const {
    for (auto& h : handlers_) {
      if (h.id == id) return id != 0;
    }
    return false;
  }
  std::vector<Entry> handlers_;
  std::uint64_t lastId_ = 0;
};

}  // namespace Vexlo::HyperCasual
