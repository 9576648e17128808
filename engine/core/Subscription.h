#pragma once
#include <functional>
#include <utility>

namespace engine {

/// Ends a subscription when it goes out of scope, so a listener never
/// outlives whoever registered it. Move-only; an empty one ends nothing.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  /// Ends the subscription now; later calls do nothing.
  void Reset() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  bool active() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

}  // namespace engine
