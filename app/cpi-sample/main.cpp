#include <CLI/CLI.hpp>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "engine/runtime/PlatformInstall.h"
#include "game/app/CliOptions.h"
#include "kit/analytics/AnalyticsOptions.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/system/KitInstall.h"
#include "kit/system/SystemService.h"

// The CPI test kit's sample app: a ball rolls into the goal of each sample
// level; the kit reports every level start and clear to analytics. Holding
// the left or right half of the screen pushes the ball.
int main(int argc, char** argv) {
  CLI::App app{"cpi-sample: the CPI test kit's sample app"};
  engine::EngineConfig config;
  config.appName = "cpi-sample";
  std::string logLevel;
  engine::OptionList options;
  engine::AddEngineOptions(options, config, logLevel);
  engine::PlatformConfig platform;
  engine::AddPlatformOptions(options, platform);
  Vexlo::HyperCasual::AddAdKeysOptions(options);
  game::AddOptions(app, options);
  bool systemService = false;
  app.add_flag("--system-service", systemService,
               "Run under the full kit's system service, as a game does: it takes the CPI test kit's analytics and "
               "attribution over and brings ads, the debug menu (hidden touch code) and the FPS view");
  Vexlo::HyperCasual::KitConfig kit;
  engine::OptionList kitOptions;
  Vexlo::HyperCasual::AddKitOptions(kitOptions, kit);
  game::AddOptions(app, kitOptions);
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);

  engine::Engine engine(config);
  engine::InstallPlatform(engine, platform);
  engine.report()["app"] = "cpi-sample";

  auto scene = engine::Instantiate(engine.scene(), "Vexlo/CpiSample/Scene");
  if (!scene.root) {
    engine::Log::Error("cpi-sample: the scene Vexlo/CpiSample/Scene is missing");
    return 1;
  }
  // The light is made here: its "type" field would clash with the component
  // name in a template.
  auto& light = engine.scene().CreateGameObject("Light");
  light.transform().SetLocalRotation(engine::Math::Euler({40, 30, 0}));
  light.AddComponent<engine::Light>().intensity = 1.1f;

  if (systemService) {
    Vexlo::HyperCasual::InstallKit(engine, kit);
    auto* service = Vexlo::HyperCasual::InstantiateSystemService(engine.scene());
    if (!service) return 1;
    service->ManualStart(Vexlo::HyperCasual::CpiTestKitLauncher::Launch(engine.scene()), {});
  }
  return engine.Run();
}
