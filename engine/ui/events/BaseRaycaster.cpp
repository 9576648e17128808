#include "engine/ui/events/BaseRaycaster.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<BaseRaycaster*>& Registry() {
  static std::vector<BaseRaycaster*> all;
  return all;
}
}  // namespace

// Registered for its whole lifetime rather than while enabled, so a subclass
// that overrides OnEnable/OnDisable cannot drop out by forgetting the base call.
BaseRaycaster::BaseRaycaster() { Registry().push_back(this); }
BaseRaycaster::~BaseRaycaster() { std::erase(Registry(), this); }

const std::vector<BaseRaycaster*>& BaseRaycaster::All() { return Registry(); }

}  // namespace engine
