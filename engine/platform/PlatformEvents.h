#pragma once
#include <SDL2/SDL_events.h>

#include <functional>
#include <vector>

namespace engine {

/// The window system pumps SDL's events once per frame start and hands each to
/// every listener (input, UI text entry, window resizes), in subscription order.
class PlatformEvents {
 public:
  using Listener = std::function<void(const SDL_Event&)>;
  static void AddListener(Listener listener) { listeners().push_back(std::move(listener)); }
  static void ClearListeners() { listeners().clear(); }
  static void Dispatch(const SDL_Event& event) {
    for (auto& listener : listeners()) listener(event);
  }

 private:
  static std::vector<Listener>& listeners() {
    static std::vector<Listener> l;
    return l;
  }
};

}  // namespace engine
