#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Options.h"

#include "kit/sdk/AdSimulationSettings.h"
#include "kit/sdk/ReviewSdk.h"

namespace Vexlo::HyperCasual {

class SystemService;

/// What the kit takes from the device on a phone and from settings here.
struct KitConfig {
  /// Start without any network connection.
  bool offline = false;
  /// Device language: a tag ("en", "ja", "zh-Hans", "zh-Hant") or a name ("Japanese").
  std::string language = "en";
  AdSimulationSettings ads;
  ReviewSimulationSettings review;
};

/// --offline, --language, and the ad and store-review simulation options.
void AddKitOptions(engine::OptionList& options, KitConfig& config);

/// Sets the device status and adds the stand-ins for the phone's ad-mediation
/// and in-app review services to the engine. In a window, F8 toggles network
/// connectivity and Escape acts as the phone's back key on a stuck ad.
void InstallKit(engine::Engine& engine, const KitConfig& config);

/// The kit's testing keys in a window: F8 toggles network connectivity;
/// Escape is the phone's back key (it dismisses an ad that never ends).
class KitKeys : public engine::EngineSystem {
 public:
  const char* systemName() const override { return "KitKeys"; }
  void OnUpdate() override;
};

/// The kit's scene part ("Vexlo/Prefabs/SystemService": the system service,
/// its ad service, sound manager and overlay canvas) in `scene`; null (and
/// logged) when the template is missing.
SystemService* InstantiateSystemService(engine::Scene& scene);

}  // namespace Vexlo::HyperCasual
