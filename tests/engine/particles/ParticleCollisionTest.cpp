/*
 * Tests how particles respond to hits on a made-up ground plane. The fixture gives the particle
 * manager a cast function in place of a physics world, so results can be checked against simple
 * falling-body sums. The particle system asks it for the hit, then applies the response and sends
 * the messages. Each test sets its response on an emitter 2 m up, emits by hand and runs frames,
 * 60 of them to a second.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class HitRecorder : public Behaviour {
 public:
  std::vector<std::string> hits;
  void OnParticleCollision(GameObject& other) override { hits.push_back(other.name()); }
};

/// Particles against a ground plane at y = 0 owned by `ground`, without a physics world.
class ParticleCollisionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& manager = ParticleSystemManager::Install(engine());
    ground = &scene().CreateGameObject("Ground");
    manager.SetCastFunction([this](const Vector3& origin, float radius, const Vector3& direction, float distance,
                                   int, bool, ParticleCastHit& hit) {
      float clearance = origin.y - radius;
      if (clearance < 0.0f || direction.y >= 0.0f) return false;  // from inside, or moving away
      // The path along the direction is longer the flatter it runs. Straight down from y = 2 with
      // radius 0.1 it is 1.9 / 1 = 1.9. The test above also keeps this from dividing by zero.
      float along = clearance / -direction.y;
      if (along > distance) return false;
      hit.distance = along;
      // The sphere's centre stops one radius above the plane; taking the radius off gives the
      // contact point at y = 0.
      hit.point = origin + direction * along - Vector3(0, radius, 0);
      hit.normal = {0, 1, 0};
      hit.object = ground;
      return true;
    });
    emitterObject = &scene().CreateGameObject("Emitter");
    emitterObject->transform().SetPosition({0, 2, 0});
    ps = &emitterObject->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->main.startLifetime = 10.0f;
    ps->main.startSpeed = 0.0f;
    // The collision radius is half the size, 0.1, which is the resting height expected below.
    ps->main.startSize = 0.2f;
    ps->main.gravityModifier = 1.0f;
    // With no shape and no start speed, particles emitted together fall along the same line and
    // land in the same step.
    ps->shape.enabled = false;
    ps->collision.enabled = true;
  }

  GameObject* ground = nullptr;
  GameObject* emitterObject = nullptr;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticleCollisionTest, BounceReflectsAndDampens) {
  ps->collision.bounce = 0.5f;
  ps->Emit(1);
  // Falls 1.9 m (to its radius above ground) in about 0.62 s.
  float peakAfterBounce = 0;
  bool bounced = false;
  // Two seconds cover the fall and the first rebound, whose peak comes after about 0.62 + 0.31 s;
  // later bounces are lower and cannot raise the maximum.
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_GE(p.position.y, 0.1f - 1e-3f);  // never sinks into the ground
    if (p.velocity.y > 0) bounced = true;
    // Heights count only after the velocity has turned upwards; otherwise the start height of 2
    // would be the peak.
    if (bounced) peakAfterBounce = std::max(peakAfterBounce, p.position.y);
  }
  EXPECT_TRUE(bounced);
  // Half the impact speed rises a quarter of the fall height.
  EXPECT_NEAR(peakAfterBounce, 0.1f + 1.9f * 0.25f, 0.08f);
}

TEST_F(ParticleCollisionTest, StopAndKillResponses) {
  ps->collision.response = ParticleSystem::HitResponse::Stop;
  ps->Emit(1);
  Frames(60);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_TRUE(ps->particles()[0].stopped);
  EXPECT_NEAR(ps->particles()[0].position.y, 0.1f, 2e-3f);
  EXPECT_EQ(ps->particles()[0].velocity, Vector3(0.0f));

  // The stopped particle would live on for the rest of its 10 s and keep the final count from
  // reaching zero.
  ps->Clear();
  ps->collision.response = ParticleSystem::HitResponse::Kill;
  ps->Emit(3);
  Frames(60);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleCollisionTest, LifetimeLossShortensLives) {
  ps->collision.lifetimeLoss = 0.25f;
  ps->collision.bounce = 1.0f;
  ps->Emit(1);
  Frames(60);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  // One second has passed and the single bounce costs 0.25 of the 10 s start lifetime, not of what
  // was left at impact.
  EXPECT_NEAR(p.remainingLifetime, 10.0f - 1.0f - 2.5f, 0.05f);
}

TEST_F(ParticleCollisionTest, MessagesReachTheEmitterAndTheObjectHit) {
  auto& onEmitter = emitterObject->AddComponent<HitRecorder>();
  auto& onGround = ground->AddComponent<HitRecorder>();
  ps->collision.sendCollisionMessages = true;
  ps->collision.response = ParticleSystem::HitResponse::Kill;
  ps->Emit(5);  // all hit in the same step: one message per object
  Frames(60);
  ASSERT_EQ(onEmitter.hits.size(), 1u);
  EXPECT_EQ(onEmitter.hits[0], "Ground");
  ASSERT_EQ(onGround.hits.size(), 1u);
  EXPECT_EQ(onGround.hits[0], "Emitter");
}

TEST_F(ParticleCollisionTest, NoMessagesUnlessAskedFor) {
  auto& onGround = ground->AddComponent<HitRecorder>();
  ps->collision.response = ParticleSystem::HitResponse::Kill;
  ps->Emit(2);
  bool sawEvent = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // Checked after every frame and remembered, because the hit falls in a single step and the
    // loop runs on after it.
    sawEvent |= !ps->GetCollisionEvents(*ground).empty();
  }
  EXPECT_TRUE(sawEvent);
  EXPECT_TRUE(onGround.hits.empty());
}

// Destroys the emitter at once, along with the particle system that is in the middle of sending
// this very message.
class SelfDestroyer : public Behaviour {
 public:
  void OnParticleCollision(GameObject&) override { scene().DestroyImmediate(gameObject()); }
};

TEST_F(ParticleCollisionTest, ReceiverDestroyingTheEmitterIsSafe) {
  emitterObject->AddComponent<SelfDestroyer>();
  auto& onGround = ground->AddComponent<HitRecorder>();
  ps->collision.sendCollisionMessages = true;
  ps->Emit(3);
  Frames(60);
  EXPECT_EQ(scene().Find("Emitter"), nullptr);
  EXPECT_TRUE(onGround.hits.empty());  // the emitter was gone before the ground's turn
  EXPECT_EQ(CountLines(LogLevel::Exception), 0);
}

}  // namespace
