#include "PhysicsFixture.h"
#include "support/Clock.h"


// Out of line, so that the tests built on the fixture do not depend on the clock's header.
namespace physics_test {

void PhysicsTest::SetUp() {
  engine_ = std::make_unique<engine::Engine>(testsupport::HeadlessConfig("physics-test", engine::LogLevel::Information));
  testsupport::Clock::SetFixedDeltaTime(kStep);
  physics_ = &engine_->AddSystem<engine::PhysicsSystem>();
}

}  // namespace physics_test
