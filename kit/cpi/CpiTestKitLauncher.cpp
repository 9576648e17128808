#include "kit/cpi/CpiTestKitLauncher.h"

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "kit/cpi/CpiTestKit.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(CpiTestKitLauncher)

void CpiTestKitLauncher::Start() { Launch(scene()); }

CpiTestKit* CpiTestKitLauncher::Launch(engine::Scene& scene) {
  if (auto* existing = scene.FindObjectOfType<CpiTestKit>()) return existing;
  // The process keeps one scene for its whole life, so the kit made here
  // lives as long as the app, as the kit must.
  auto result = engine::Instantiate(scene, kCpiKitTemplate);
  if (!result.root) {
    engine::Log::Error(std::string("CpiTestKitLauncher: cannot create the CPI test kit from ") + kCpiKitTemplate);
    return nullptr;
  }
  auto* kit = result.root->GetComponentInChildren<CpiTestKit>(true);
  if (!kit) engine::Log::Error(std::string("CpiTestKitLauncher: ") + kCpiKitTemplate + " has no CpiTestKit");
  return kit;
}

}  // namespace Vexlo::HyperCasual
