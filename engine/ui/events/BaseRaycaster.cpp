#include "engine/ui/events/BaseRaycaster.h"

#include <algorithm>

#include "engine/core/Services.h"

namespace engine {
namespace {
std::vector<BaseRaycaster*>& Registry() {
  struct Raycasters {
    std::vector<BaseRaycaster*> all;
  };
  return Services::Current().Get<Raycasters>().all;
}
}  // namespace

// Registered for its whole lifetime rather than while enabled, so a subclass
// that overrides OnEnable/OnDisable cannot drop out by forgetting the base call.
BaseRaycaster::BaseRaycaster() { Registry().push_back(this); }
BaseRaycaster::~BaseRaycaster() { std::erase(Registry(), this); }

const std::vector<BaseRaycaster*>& BaseRaycaster::All() { return Registry(); }

}  // namespace engine
