/*
 * Boots the game for a test and steps it at 1/60 s, recording log lines and state changes. Start
 * must come before Frames, since it creates the engine, then installs platform, kit and game on it
 * in that order. StoredProgress reads the preferences and not the running game, so it shows what
 * has been stored.
 */
#include "support/Clock.h"
#include "support/GameFixture.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/PlatformInstall.h"
#include "kit/system/KitInstall.h"

// The fixture's heavier steps are compiled once, here, rather than in every
// test that uses the fixture.
namespace game {
namespace gametest {

void GameTest::Start(Run run) {
  // Kept so that Restart can start again with the same settings.
  run_ = run;
  engine::EngineConfig config = testsupport::HeadlessConfigIn(base_ / "data");
  config.usePreferencesFile = true;  // the stored record must survive a restart
  // The link tree is built just for tests that add or remove assets; others use the configured
  // folder.
  if (!overlay_.empty() || !removed_.empty()) config.assetsDir = BuildOverlay();
  engine::Input::Reset();
  engine_ = std::make_unique<engine::Engine>(config);
  // Subscribed before the installs, so their log lines are captured too.
  subscription_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
    lines.push_back({text, level, testsupport::Clock::frameCount()});
  });
  engine::PlatformConfig platform;
  platform.render.dpi = run.dpi;
  platform.render.screenWidth = run.screenWidth;
  platform.render.screenHeight = run.screenHeight;
  platform.input = run.input;
  platform.render.quality = run.quality;
  engine::InstallPlatform(*engine_, platform);
  Vexlo::HyperCasual::KitConfig kit;
  kit.offline = run.offline;
  Vexlo::HyperCasual::InstallKit(*engine_, kit);
  GameOptions options;
  options.levelTable = run.levelTable;
  options.level = run.level;
  options.autoplay = run.autoplay;
  InstallGame(*engine_, options);
  if (run.beforeFirstFrame) run.beforeFirstFrame();
}

void GameTest::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    engine_->Frame(1.0 / 60.0);
    GameManager* g = GameManager::instance();
    // Adds an entry for the first state seen and then for changes. A state entered and left within
    // one frame is not recorded.
    if (g && (transitions.empty() || transitions.back().second != g->gameState())) {
      transitions.emplace_back(testsupport::Clock::frameCount(), g->gameState());
    }
  }
}

long long GameTest::FrameCount() const { return testsupport::Clock::frameCount(); }

nlohmann::json GameTest::StoredProgress() {
  std::string kitRecord = engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData", "");
  if (kitRecord.empty()) return nullptr;
  auto kit = nlohmann::json::parse(kitRecord);
  // A missing, non-string or empty userData gives JSON null, as does a missing record.
  if (!kit.contains("userData") || !kit["userData"].is_string() || kit["userData"].get<std::string>().empty()) {
    return nullptr;
  }
  // The progress is JSON text held in a string inside the kit's JSON, hence the second parse.
  return nlohmann::json::parse(kit["userData"].get<std::string>());
}

}  // namespace gametest

}  // namespace game
