/*
 * Stands in for a game so the publishing kit's services can run without one. The main function
 * binds the command line options, builds the engine, installs the platform and the kit, then
 * instantiates the scene, the system service and the CPI kit. It hands both to a driver component,
 * which starts the service and loops through timed levels as a coroutine. The driver's counters
 * and the service's state meet in a frame observer, which copies them into the engine's report.
 */
#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "engine/runtime/PlatformInstall.h"
#include "game/abtest/AbTests.h"
#include "game/app/CliOptions.h"
#include "kit/ads/AdService.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/system/KitInstall.h"
#include "kit/system/SystemService.h"

namespace {

using Vexlo::HyperCasual::SystemService;

struct SampleOptions {
  double levelSeconds = 20;
  float interstitialInterval = 60;
  float noConnectionTolerance = 3;
};

/// Plays the part of a game towards the kit: starts the system service, then
/// runs level after level (start report, play time, end report, interstitial
/// check), so every kit service can be seen and measured without the game.
class KitSampleDriver : public engine::Behaviour {
 public:
  SampleOptions options;
  engine::Ref<SystemService> service;
  engine::Ref<Vexlo::HyperCasual::CpiTestKit> cpiKit;
  int levels = 0, interstitials = 0, connectionHolds = 0;

  // ManualStart takes the test entries first; the assigned values are read back from the service
  // only after that. The level loop starts last, when the service is set up.
  void Start() override {
    game::AbTests tests;
    service->ManualStart(cpiKit.Get(), tests.CreateEntries());
    tests.FetchAssigned(service->GetAbTestValueList());
    service->InitNoConnectionWindow(options.noConnectionTolerance);
    StartRoutine(Levels());
  }

  // Never finishes by itself: each co_await hands control back to the engine, and the loop resumes
  // when the wait or the ad attempt is over.
  engine::Routine Levels() {
    for (;;) {
      service->OnLevelStart(true);
      // Counted at the start, so the level in progress is included: with 20 s levels and no time
      // spent on ads, 50 s of play gives 3.
      ++levels;
      co_await engine::WaitSeconds(options.levelSeconds);
      service->OnLevelEnd(true);
      if (service->noConnectionWindow && !Vexlo::HyperCasual::DeviceStatus::IsNetworkReachable()) ++connectionHolds;
      co_await service->CoTryShowInterstitial(options.interstitialInterval, "level_end");
      // Read straight after the awaited attempt, before the next level's attempt can replace the
      // result.
      if (service->LastInterstitialShown()) ++interstitials;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kit-sample: the publishing kit's services run by a stand-in game"};
  engine::EngineConfig config;
  config.appName = "kit-sample";
  std::string logLevel;
  engine::OptionList options;
  engine::AddEngineOptions(options, config, logLevel);
  engine::PlatformConfig platform;
  engine::AddPlatformOptions(options, platform);
  Vexlo::HyperCasual::KitConfig kit;
  Vexlo::HyperCasual::AddKitOptions(options, kit);
  game::AddOptions(app, options);
  SampleOptions sample;
  // Zero or a negative length is rejected at parsing, so the level loop has a real wait in each
  // round.
  app.add_option("--level-seconds", sample.levelSeconds, "Length of each stand-in level")->check(CLI::PositiveNumber);
  app.add_option("--interstitial-interval", sample.interstitialInterval, "Seconds between interstitials");
  app.add_option("--no-connection-tolerance", sample.noConnectionTolerance,
                 "Seconds offline before the connection window may show");
  // Fills the variables bound above and returns from main on an error or --help. The log level and
  // the engine's config are therefore used only below this line.
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);

  engine::Engine engine(config);
  engine::InstallPlatform(engine, platform);
  Vexlo::HyperCasual::InstallKit(engine, kit);
  engine.report()["app"] = "kit-sample";

  auto scene = engine::Instantiate(engine.scene(), "Vexlo/KitSample/Scene");
  if (!scene.root) {
    engine::Log::Error("kit-sample: the scene Vexlo/KitSample/Scene is missing");
    return 1;
  }
  auto& light = engine.scene().CreateGameObject("Light");
  light.transform().SetLocalRotation(engine::Math::Euler({45, 30, 0}));
  light.AddComponent<engine::Light>().intensity = 1.1f;

  SystemService* service = Vexlo::HyperCasual::InstantiateSystemService(engine.scene());
  auto* cpiKit = Vexlo::HyperCasual::CpiTestKitLauncher::Launch(engine.scene());
  if (!service || !cpiKit) return 1;
  auto& driver = engine.scene().CreateGameObject("KitSampleDriver").AddComponent<KitSampleDriver>();
  // Set after AddComponent has returned, so the driver's Start, which reads all three fields, has
  // to run later than this.
  driver.options = sample;
  driver.service = engine::Ref<SystemService>(*service);
  driver.cpiKit = engine::Ref<Vexlo::HyperCasual::CpiTestKit>(*cpiKit);

  engine.AddFrameObserver([&engine, &driver, service] {
    auto& report = engine.report()["kit"];
    report["levels"] = driver.levels;
    report["interstitialsShown"] = driver.interstitials;
    report["adPlaying"] = service->AdPlaying();
    report["interstitialTimer"] = service->InterstitialTimer();
    report["noConnectionWindowVisible"] = service->noConnectionWindow && service->noConnectionWindow->Visible();
    // Without save data the key is left out of the report rather than written as zero.
    if (service->saveData) report["totalPlayTime"] = service->saveData->totalPlayTime;
  });
  return engine.Run();
}
