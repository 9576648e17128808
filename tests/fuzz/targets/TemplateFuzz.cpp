#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Template.h"
#include "engine/runtime/PlatformInstall.h"
#include "game/framework/LevelTable.h"
#include "tests/fuzz/targets/FuzzTarget.h"

namespace game {

namespace {

/// One headless engine with the platform installed, for every input: a new
/// engine per input would measure start-up, not templates.
engine::Engine& FuzzEngine() {
  static std::unique_ptr<engine::Engine> engine = [] {
    engine::EngineConfig config;
    config.headless = true;
    config.writeLogFile = false;
    config.usePreferencesFile = false;
    config.logLevel = engine::LogLevel::Exception;
    config.dataDir = std::filesystem::temp_directory_path() / ("fartgame-fuzz-" + std::to_string(::getpid()));
    auto e = std::make_unique<engine::Engine>(config);
    engine::PlatformConfig platform;
    platform.audio.output = engine::AudioOutput::None;
    engine::InstallPlatform(*e, platform);
    return e;
  }();
  return *engine;
}

}  // namespace

/// Templates and levels: built, two frames played, destroyed.
FUZZ_TARGET(template) {
  engine::Json node = engine::Json::parse(input, nullptr, false);
  if (node.is_discarded()) return;
  engine::Engine& engine = FuzzEngine();
  auto result = engine::InstantiateJson(engine.scene(), node, "Fuzz.json");
  engine.Frame(1.0 / 60.0);
  engine.Frame(1.0 / 60.0);
  if (result.root) engine.scene().DestroyImmediate(*result.root);
}

FUZZ_TARGET(level_table) {
  engine::Json json = engine::Json::parse(input, nullptr, false);
  if (json.is_discarded()) return;
  LevelTable table;
  engine::ReadContext ctx("LevelTables/Fuzz.json");
  engine::ReadValue(json, table, ctx);
  // The references a table names are followed as the level manager follows them.
  table.PlayerParameterScriptable();
  table.outGameStates.Get();
}

}  // namespace game
