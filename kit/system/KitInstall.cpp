/*
 * Connects the kit to an engine: AddKitOptions ties command-line options to a KitConfig, and
 * InstallKit applies that config to DeviceStatus and adds the ad, review and key systems. The
 * config therefore has to be filled before InstallKit reads it. From then on KitKeys changes the
 * network state while the engine runs. InstantiateSystemService is a separate step that works on a
 * scene.
 */
#include "kit/system/KitInstall.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/SystemService.h"

namespace Vexlo::HyperCasual {

void AddKitOptions(engine::OptionList& options, KitConfig& config) {
  options.Flag("--offline", config.offline, "Start with no network connection (F8 in the window toggles it)")
      .Group("Device");
  options.Value("--language", config.language, "Device language: en, ja, zh, zh-Hans, zh-Hant, or another tag")
      .Group("Device")
      .Check(engine::OptionCheck::Custom([](const std::string& text) {
        // The parsed value is thrown away; the check yields an empty string for known text and a
        // message otherwise. InstallKit parses the text again.
        SystemLanguage language;
        return DeviceStatus::ParseLanguage(text, language) ? std::string() : "unknown language \"" + text + "\"";
      }));
  AddAdOptions(options, config.ads);
  AddReviewOptions(options, config.review);
}

void InstallKit(engine::Engine& engine, const KitConfig& config) {
  DeviceStatus::Reset();
  DeviceStatus::SetNetworkReachable(!config.offline);
  // ParseLanguage leaves this untouched on failure, so the initial value is the fallback that the
  // warning names.
  SystemLanguage language = SystemLanguage::English;
  if (!DeviceStatus::ParseLanguage(config.language, language)) {
    engine::Log::Warning("InstallKit: unknown language \"" + config.language + "\"; using English");
  }
  DeviceStatus::SetLanguage(language);
  engine::Log::Info(std::string("InstallKit: network ") + (config.offline ? "off" : "on") + ", language " +
                    std::string(DeviceStatus::LanguageName(language)));

  const bool headless = engine.config().headless;
  engine.AddSystem<AdMediationSdk>(config.ads, headless);
  engine.AddSystem<InAppReviewSdk>(config.review, headless);

  engine.AddSystem<KitKeys>();
}

void KitKeys::OnUpdate() {
  // Without the input system the key state is not advanced, and what was
  // down stays down.
  auto* engine = engine::Engine::TryInstance();
  if (!engine || !engine->GetSystem<engine::InputSystem>()) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::F8)) {
    // The offline option sets only the starting state; a toggle changes DeviceStatus and leaves
    // the config alone.
    const bool reachable = !DeviceStatus::IsNetworkReachable();
    DeviceStatus::SetNetworkReachable(reachable);
    engine::Log::Info(std::string("DeviceStatus: network ") + (reachable ? "on" : "off") + " (F8)");
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
    // Looked up at each press, so a null result simply leaves Escape without effect.
    if (auto* sdk = AdMediationSdk::Find()) sdk->UserBack();
  }
}

// Returns null after logging an error when the prefab gives no service, so callers must check the
// result.
SystemService* InstantiateSystemService(engine::Scene& scene) {
  auto result = engine::Instantiate(scene, "Vexlo/Prefabs/SystemService");
  SystemService* service = result.root ? result.root->GetComponent<SystemService>() : nullptr;
  if (!service) {
    engine::Log::Error("InstantiateSystemService: no system service in Vexlo/Prefabs/SystemService");
    // A root without the service would otherwise stay in the scene with no pointer handed back to
    // it.
    if (result.root) scene.Destroy(*result.root);
  }
  return service;
}

}  // namespace Vexlo::HyperCasual
