#include <CLI/CLI.hpp>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Light.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderOptions.h"
#include "engine/ui/UiSystem.h"
#include "kit/analytics/AnalyticsOptions.h"

// The CPI test kit's sample app: a ball rolls into the goal of each sample
// level; the kit reports every level start and clear to analytics. Holding
// the left or right half of the screen pushes the ball.
int main(int argc, char** argv) {
  CLI::App app{"cpi-sample: the CPI test kit's sample app"};
  engine::EngineConfig config;
  config.appName = "cpi-sample";
  std::string logLevel;
  engine::AddEngineOptions(app, config, logLevel);
  engine::InputConfig input;
  engine::AddInputOptions(app, input);
  engine::RenderConfig renderConfig;
  engine::AddRenderOptions(app, renderConfig);
  Vexlo::HyperCasual::AddAdKeysOptions(app);
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);

  engine::Engine engine(config);
  engine.AddSystem<engine::PhysicsSystem>();
  engine::InstallRendering(engine, renderConfig);
  engine::InstallInput(engine, input);
  engine::InputSystem::SetWindowMapping(
      [](std::uint32_t, engine::Vector2 p) { return engine::Window::ToScreenPoint(p.x, p.y); });
  engine::InstallUi(engine);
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
  return engine.Run();
}
