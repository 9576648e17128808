#include <CLI/CLI.hpp>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "kit/system/KitInstall.h"

int main(int argc, char** argv) {
  CLI::App app{"fartgame: a ragdoll that farts its way through physics levels"};
  engine::EngineConfig config;
  std::string logLevel;
  engine::AddEngineOptions(app, config, logLevel);
  engine::PlatformConfig platform;
  engine::AddPlatformOptions(app, platform);
  Vexlo::HyperCasual::KitConfig kit;
  Vexlo::HyperCasual::AddKitOptions(app, kit);
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);

  engine::Engine engine(config);
  engine::InstallPlatform(engine, platform);
  Vexlo::HyperCasual::InstallKit(engine, kit);
  engine.report()["app"] = "fartgame";
  return engine.Run();
}
