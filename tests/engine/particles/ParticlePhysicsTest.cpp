/*
 * Fires particles at real colliders, so hits come from the physics system instead of a made-up
 * cast. The fixture adds physics and particles to the engine and aims an emitter along +x at a
 * height of 1, with hits that kill and send messages. Tests place walls or bodies on that line,
 * emit by hand, run enough frames for the flight and read who was told of a hit. At 10 units per
 * second, 30 frames cover 5 units.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Hits : public Behaviour {
 public:
  std::vector<std::string> from;
  void OnParticleCollision(GameObject& other) override { from.push_back(other.name()); }
};

/// An emitter firing along +x at a box, in a world with physics.
class ParticlePhysicsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Half of a 1/60 s frame, so physics takes two steps per frame.
    testsupport::Clock::SetFixedDeltaTime(1.0f / 120.0f);
    engine().AddSystem<PhysicsSystem>();
    InstallParticles(engine());
    emitterObject = &scene().CreateGameObject("Nozzle");
    emitterObject->transform().SetPosition({0, 1, 0});
    emitterObject->transform().SetEulerAngles({0, 90, 0});  // +z turned to +x
    ps = &emitterObject->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->main.startSpeed = 10.0f;
    ps->main.startLifetime = 2.0f;
    ps->main.startSize = 0.1f;
    ps->shape.enabled = false;
    ps->collision.enabled = true;
    ps->collision.sendCollisionMessages = true;
    ps->collision.response = ParticleSystem::HitResponse::Kill;
  }

  GameObject& Wall(const char* name, float x) {
    GameObject& wall = scene().CreateGameObject(name);
    wall.transform().SetPosition({x, 1, 0});
    // The box is 0.2 thick, so a wall at x = 3 has its near face at 2.9. It reaches 1 above and
    // below the firing line.
    wall.AddComponent<BoxCollider>().size = {0.2f, 2, 2};
    return wall;
  }

  GameObject* emitterObject = nullptr;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticlePhysicsTest, CollisionsReachTheEmitterAndTheColliderHit) {
  GameObject& wall = Wall("Wall", 3);
  auto& onWall = wall.AddComponent<Hits>();
  auto& onEmitter = emitterObject->AddComponent<Hits>();
  ps->Emit(4);
  // A particle of radius 0.05 touches the wall after 2.85 units, about 0.29 s, well within these
  // 0.5 s.
  Frames(30);
  EXPECT_EQ(ps->particleCount(), 0);
  ASSERT_EQ(onWall.from.size(), 1u);  // one message for the step, not one per particle
  EXPECT_EQ(onWall.from[0], "Nozzle");
  ASSERT_EQ(onEmitter.from.size(), 1u);
  EXPECT_EQ(onEmitter.from[0], "Wall");
}

TEST_F(ParticlePhysicsTest, ABodyPartIsHitOnItsOwnObject) {
  GameObject& body = scene().CreateGameObject("Arm");
  body.transform().SetPosition({2, 1, 0});
  body.AddComponent<SphereCollider>().radius = 0.3f;
  auto& rb = body.AddComponent<Rigidbody>();
  // Gravity would pull the body down from the firing line while the particle is still on its way.
  rb.useGravity = false;
  auto& onBody = body.AddComponent<Hits>();
  ps->Emit(1);
  Frames(20);
  ASSERT_EQ(onBody.from.size(), 1u);
  EXPECT_EQ(onBody.from[0], "Nozzle");
}

TEST_F(ParticlePhysicsTest, BouncesOffTheGroundUnderGravity) {
  GameObject& ground = scene().CreateGameObject("Ground");
  // The box is 1 high, so this centre puts its top face at y = 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().size = {50, 1, 50};
  ps->main.startSpeed = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->collision.response = ParticleSystem::HitResponse::Bounce;
  ps->collision.bounce = 0.6f;
  ps->Emit(1);
  bool rose = false;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 1);
    // The particle's radius is 0.05, so its centre may sink at most 0.01 below the height at which
    // it touches.
    EXPECT_GT(ps->particles()[0].position.y, 0.04f);
    // A fall of 0.95 at a gravity of 9.81 ends at about 4.3; a bounce of 0.6 returns about 2.6,
    // clearly above the limit.
    rose |= ps->particles()[0].velocity.y > 1.0f;
  }
  EXPECT_TRUE(rose);
}

TEST_F(ParticlePhysicsTest, ParticlesLeaveTheColliderTheyAreBornIn) {
  // A fart cloud starts inside its character's body; only what it flies into counts.
  emitterObject->AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& wall = Wall("Wall", 3);
  auto& onWall = wall.AddComponent<Hits>();
  ps->Emit(2);
  Frames(30);
  // Hits kill here, so a particle stopped by the emitter's own sphere would never reach the wall.
  // One message stands for both particles.
  EXPECT_EQ(onWall.from.size(), 1u);
}

// The ghost, the sensor and the wall stand one behind the other, so the wall is hit only if the
// particle passes through the first two.
TEST_F(ParticlePhysicsTest, LayerMaskAndTriggersFilterWhatIsHit) {
  GameObject& ghost = Wall("Ghost", 1.5f);
  ghost.SetLayer(8);
  GameObject& sensor = Wall("Sensor", 2.0f);
  sensor.GetComponent<BoxCollider>()->isTrigger = true;
  GameObject& wall = Wall("Wall", 3);
  auto& onGhost = ghost.AddComponent<Hits>();
  auto& onSensor = sensor.AddComponent<Hits>();
  auto& onWall = wall.AddComponent<Hits>();
  // All layer bits are set except bit 8, the ghost's layer.
  ps->collision.collidesWith = ~(1 << 8);
  ps->Emit(1);
  Frames(30);
  EXPECT_TRUE(onGhost.from.empty());
  EXPECT_TRUE(onSensor.from.empty());
  EXPECT_EQ(onWall.from.size(), 1u);

  // The next particle now ends at the sensor, while the ghost in front of it is still masked out.
  ps->collision.collidesWithTriggers = true;
  ps->Emit(1);
  Frames(30);
  EXPECT_EQ(onSensor.from.size(), 1u);
}

TEST_F(ParticlePhysicsTest, GravityFollowsThePhysicsGravity) {
  ps->main.startSpeed = 0.0f;
  ps->main.gravityModifier = 2.0f;
  ps->collision.enabled = false;
  Physics::SetGravity({0, -1, 0});
  ps->Emit(1);
  Frames(60);
  // Gravity of -1 times the modifier 2 over one second gives -2; collision is off, so nothing
  // interrupts the fall.
  EXPECT_NEAR(ps->particles()[0].velocity.y, -2.0f, 1e-3f);
  // Gravity is a static setting that outlives this test's engine, so it is put back for the tests
  // that follow.
  Physics::ResetSettings();
}

}  // namespace
