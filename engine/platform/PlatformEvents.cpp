#include "engine/platform/PlatformEvents.h"

#include <algorithm>

namespace engine {

struct PlatformEvents::Fanout {
  struct Entry {
    std::uint64_t id;
    Listener listener;
  };
  std::vector<Entry> entries;
  std::uint64_t nextId = 0;
  int dispatching = 0;
  bool ended = false;  // a listener ended during a dispatch; swept after it
};

const std::shared_ptr<PlatformEvents::Fanout>& PlatformEvents::fanout() {
  static const std::shared_ptr<Fanout> state = std::make_shared<Fanout>();
  return state;
}

Subscription PlatformEvents::Subscribe(Listener listener) {
  auto& state = *fanout();
  const std::uint64_t id = ++state.nextId;
  state.entries.push_back({id, std::move(listener)});
  // Weak: a subscription kept past the fan-out's own end (a static torn down
  // later) ends nothing rather than touching freed state.
  return Subscription([weak = std::weak_ptr<Fanout>(fanout()), id] {
    auto state = weak.lock();
    if (!state) return;
    auto it = std::find_if(state->entries.begin(), state->entries.end(), [id](auto& e) { return e.id == id; });
    if (it == state->entries.end()) return;
    if (state->dispatching > 0) {
      // The dispatch loop is walking the list: blank the entry, sweep it after.
      it->listener = nullptr;
      state->ended = true;
    } else {
      state->entries.erase(it);
    }
  });
}

void PlatformEvents::Dispatch(const PlatformEvent& event) {
  auto state = fanout();
  ++state->dispatching;
  // Listeners added by a listener hear from the next event on.
  const std::size_t count = state->entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Copied: the listener may end its own subscription, or add one that moves the list.
    Listener listener = state->entries[i].listener;
    if (listener) listener(event);
  }
  if (--state->dispatching == 0 && state->ended) {
    state->ended = false;
    std::erase_if(state->entries, [](auto& e) { return !e.listener; });
  }
}

}  // namespace engine
