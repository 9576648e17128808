#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Subscription.h"
#include "engine/platform/PlatformEvent.h"

namespace engine {

/// The window system pumps the device's events once per frame start and hands
/// each to every listener (input, the kit's app-lifecycle and memory notices),
/// in subscription order. A listener lasts as long as its subscription.
class PlatformEvents {
 public:
  using Listener = std::function<void(const PlatformEvent&)>;
  static Subscription Subscribe(Listener listener);
  static void Dispatch(const PlatformEvent& event);

 private:
  struct Fanout;
  static const std::shared_ptr<Fanout>& fanout();
};

}  // namespace engine
