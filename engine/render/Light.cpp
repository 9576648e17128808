/*
 * Lists every light from construction to destruction, enabled or not, so that mainLight can scan
 * the list in construction order and return the first directional light that is active and
 * enabled, whatever its intensity.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(Light)

namespace {
struct Lights {
  std::vector<Light*> all;
};
std::vector<Light*>& Registry() { return Services::Current().Get<Lights>().all; }
}  // namespace

Light::Light() { Registry().push_back(this); }

Light::~Light() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Light* Light::mainLight() {
  for (Light* l : Registry()) {
    if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
  }
  return nullptr;
}

}  // namespace engine
