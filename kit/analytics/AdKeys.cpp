/*
 * Keeps a name-sorted list of key classes, filled by static registrars, and builds the app's key
 * object from its first entry.
 */
#include "kit/analytics/AdKeys.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Vexlo::HyperCasual {

std::vector<AdKeys::Registration>& AdKeys::Registered() {
  // Built on first use, so a registrar in another source file can run before this file's statics.
  static std::vector<Registration> registered;
  return registered;
}

void AdKeys::Register(Registration registration) {
  auto& registered = Registered();
  // Static registration runs in link order; sorting keeps the pick stable.
  auto at = std::lower_bound(registered.begin(), registered.end(), registration.name,
                             [](const Registration& r, const std::string& name) { return r.name < name; });
  // Registering B, then A gives A, B; an equal name lands in front of the older one.
  registered.insert(at, std::move(registration));
}

std::unique_ptr<AdKeys> AdKeys::Instantiate() {
  auto& registered = Registered();
  if (!registered.empty()) return registered.front().create();
  engine::Log::Error("AdKeys の派生クラスが見当たりません。");
  return std::make_unique<AdKeys>();
}

}  // namespace Vexlo::HyperCasual
