/*
 * Builds the headless engine a content test runs in: the clock's step is set, physics, animation,
 * particles and tweens are installed, and the driver object is created last. Log texts are
 * collected in lines, which Logged searches.
 */
#include "game/content/LevelObjectFixture.h"
#include "support/Clock.h"


// Out of line, so that the tests built on the fixture do not depend on the clock's header.
namespace game {
namespace contenttest {

void LevelObjectTest::SetUp() {
  engine::EngineConfig c = testsupport::HeadlessConfig("content");
  engine_ = std::make_unique<engine::Engine>(c);
  testsupport::Clock::SetFixedDeltaTime(kStep);
  engine_->AddSystem<engine::PhysicsSystem>();
  engine::InstallAnimation(*engine_);
  engine::InstallParticles(*engine_);
  engine::InstallTweens(*engine_);
  log_ = engine::Log::Subscribe(
      [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  // These capture this and read the fields when called, so a test may change an answer at any
  // moment; TearDown has to clear them before the fixture goes away.
  LevelServices::gameState = [this] { return gameState; };
  LevelServices::player = [this] { return player.Get(); };
  LevelServices::fixedTimeStepDivisor = [this] { return divisor; };
  LevelServices::slowDownPhysics = [this] { ++slowDowns; };
  LevelServices::comboText = [this] { ++combos; };
  LevelServices::seVersion = [this] { return seVersion; };
  LevelServices::levelTable = [this] { return levelTable; };
  LevelServices::inputType = [this] { return input; };
  driver = &scene().CreateGameObject("Driver").AddComponent<Driver>();
}

}  // namespace contenttest

}  // namespace game
