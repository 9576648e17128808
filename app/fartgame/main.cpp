#include <CLI/CLI.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioOptions.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderOptions.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

int main(int argc, char** argv) {
  CLI::App app{"fartgame: a ragdoll that farts its way through physics levels"};
  engine::EngineConfig config;
  std::string logLevel;
  engine::AddEngineOptions(app, config, logLevel);
  engine::AudioConfig audio;
  engine::AddAudioOptions(app, audio);
  engine::InputConfig input;
  engine::AddInputOptions(app, input);
  engine::RenderConfig renderConfig;
  engine::AddRenderOptions(app, renderConfig);
  CLI11_PARSE(app, argc, argv);
  engine::ApplyLogLevel(config, logLevel);

  engine::Engine engine(config);
  engine::InstallAudio(engine, audio);
  engine::InstallTweens(engine);
  engine::InstallAnimation(engine);
  engine::InstallRendering(engine, renderConfig);
  engine::InstallInput(engine, input);
  // Pointer positions through the letterboxed window, not the whole window.
  engine::InputSystem::SetWindowMapping(
      [](std::uint32_t, engine::Vector2 p) { return engine::Window::ToScreenPoint(p.x, p.y); });
  engine::InstallUi(engine);
  engine.report()["app"] = "fartgame";
  return engine.Run();
}
