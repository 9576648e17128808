#include <map>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

using engine::Vector3;

struct Seen {
  bool slowing;
  Vector3 gravity;
  Vector3 near, far, kinematic;
  float particleSpeed;
  Vector3 spineSpin;
};

/// The slow-down effect on a world of three free-floating bodies (one near the
/// player, one 30 units away, one kinematic near it) and one emitter. The delay
/// is 2.5 steps and the slow phase 3.5 steps long, so each spans whole steps
/// (3 and 4) whatever the rounding of the counters.
class SlowDownPhysicsTest : public GameTest {
 protected:
  static constexpr float kStep = 1.0f / 120;
  static constexpr float kMultiplier = 0.2f;
  static constexpr float kVelocity = 0.5f;
  static constexpr float kTorque = 0.25f;
  const Vector3 v0{2, 0.5f, 0};
  const Vector3 far0{0, -1, 0};
  const Vector3 spin0{0, 0, 3};
  const Vector3 gravity0{0, -9.81f, 0};

  void SetUp() override {
    GameTest::SetUp();
    StartPlaying();
    Frames(3);
    // Limp, so nothing but the effect sets the spine's spin within a step.
    player().ActiveRagdoll()->pinWeight = 0;
    player().ActiveRagdoll()->muscleWeight = 0;
    Vector3 spine = player().spineRigidbody->position();
    near_ = Body("Near", spine + Vector3(0, 6, 0), false);
    far_ = Body("Far", spine + Vector3(30, 0, 0), false);
    kinematic_ = Body("Kinematic", spine + Vector3(0, 8, 0), true);
    particles_ = &scene().CreateGameObject("Emitter").AddComponent<engine::ParticleSystem>();
    particles_->main.simulationSpeed = 1;
    gm().SetWorldRigidbodiesAndParticles({near_, far_, kinematic_}, {particles_});
    gm().SlowDownPhysicsDelayDuration = 2.5f * kStep;
    gm().slowDownPhysicsDuration = 3.5f * kStep;
    gm().slowDownPhysicsMultiplier = kMultiplier;
    probe_ = &engine().AddSystem<StepProbe>();
    probe_->onStep = [this](int step) {
      seen_.push_back({gm().isSlowingDownPhysics(), engine::Physics::gravity(), near_->velocity(), far_->velocity(),
                       kinematic_->velocity(), particles_->main.simulationSpeed,
                       player().spineRigidbody->angularVelocity()});
      if (auto it = actions_.find(step); it != actions_.end()) it->second();
    };
  }

  engine::Rigidbody* Body(const char* name, Vector3 at, bool kinematic) {
    auto& object = scene().CreateGameObject(name);
    object.transform().SetPosition(at);
    auto& body = object.AddComponent<engine::Rigidbody>();
    body.useGravity = false;
    body.isKinematic = kinematic;
    return &body;
  }

  /// Starts the effect between frames and runs `steps` physics steps.
  void SlowDownAndRun(int steps) {
    near_->SetVelocity(v0);
    far_->SetVelocity(far0);
    player().spineRigidbody->SetAngularVelocity(spin0);
    gm().SlowDownPhysics(kVelocity, kTorque);
    ASSERT_TRUE(gm().isSlowingDownPhysics());
    probe_->steps = 0;
    seen_.clear();
    while (static_cast<int>(seen_.size()) < steps) Frames(1);
  }

  /// Checks each step against its phase: D delay, S slow, R restore, - over.
  void ExpectPhases(const std::string& phases) {
    ASSERT_GE(seen_.size(), phases.size());
    int slowSteps = 0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
      const Seen& s = seen_[i];
      SCOPED_TRACE("step " + std::to_string(i + 1) + " (" + phases[i] + ")");
      auto near = [&](Vector3 expected) {
        EXPECT_NEAR(s.near.x, expected.x, 1e-4);
        EXPECT_NEAR(s.near.y, expected.y, 1e-4);
      };
      switch (phases[i]) {
        case 'D':
          EXPECT_TRUE(s.slowing);
          EXPECT_EQ(s.gravity, gravity0);
          near(v0 * std::pow(kVelocity, static_cast<float>(slowSteps)));
          EXPECT_FLOAT_EQ(s.particleSpeed, 1);
          break;
        case 'S':
          ++slowSteps;
          EXPECT_TRUE(s.slowing);
          EXPECT_NEAR(s.gravity.y, gravity0.y * kMultiplier, 1e-5);
          // The factor compounds on the body near the player, every slow step.
          near(v0 * std::pow(kVelocity, static_cast<float>(slowSteps)));
          EXPECT_EQ(s.kinematic, Vector3(0.0f));
          // The player's spin is set from the saved one, not compounded.
          EXPECT_NEAR(s.spineSpin.z, spin0.z * kTorque, 1e-4);
          EXPECT_FLOAT_EQ(s.particleSpeed, kMultiplier);
          break;
        case 'R':
        case '-':
          EXPECT_FALSE(s.slowing);
          EXPECT_EQ(s.gravity, gravity0);
          near(v0);
          EXPECT_NEAR(s.far.y, far0.y, 1e-5) << "restored whatever its distance";
          EXPECT_FLOAT_EQ(s.particleSpeed, 1);
          if (phases[i] == 'R') {
            EXPECT_NEAR(s.spineSpin.z, spin0.z, 1e-4);
          }
          break;
      }
    }
  }

  engine::Rigidbody *near_ = nullptr, *far_ = nullptr, *kinematic_ = nullptr;
  engine::ParticleSystem* particles_ = nullptr;
  StepProbe* probe_ = nullptr;
  std::vector<Seen> seen_;
  std::map<int, std::function<void()>> actions_;
};

TEST_F(SlowDownPhysicsTest, DelayThenSlowThenRestore) {
  // A push on the far body during the slow phase: the restore puts back the saved velocity.
  actions_[5] = [this] { far_->SetVelocity({0, 7, 0}); };
  SlowDownAndRun(9);
  ExpectPhases("DDDSSSSR-");
  EXPECT_NEAR(seen_[4].far.y, far0.y, 1e-5) << "30 units away is out of reach";
  EXPECT_NEAR(seen_[5].far.y, 7, 1e-5);
}

TEST_F(SlowDownPhysicsTest, ForceFinishDuringTheDelaySkipsTheSlowPhase) {
  actions_[1] = [] { gm().ForceFinishSlowDownPhysics(); };
  SlowDownAndRun(5);
  ExpectPhases("DDDR-");
}

TEST_F(SlowDownPhysicsTest, ForceFinishDuringTheSlowPhaseRestoresInTheNextStep) {
  actions_[5] = [] { gm().ForceFinishSlowDownPhysics(); };
  SlowDownAndRun(7);
  ExpectPhases("DDDSSR-");
}

TEST_F(SlowDownPhysicsTest, ResettingTheCounterMakesTheSlowPhaseStartOver) {
  actions_[6] = [] { gm().ResetSlowDownPhysicsCounter(); };
  SlowDownAndRun(12);
  ExpectPhases("DDDSSSSSSSR-");
}

TEST_F(SlowDownPhysicsTest, AskingAgainWhileItRunsChangesNothing) {
  actions_[5] = [] { gm().SlowDownPhysics(0.9f, 0.9f); };
  SlowDownAndRun(9);
  ExpectPhases("DDDSSSSR-");
}

TEST_F(SlowDownPhysicsTest, TheLevelChangeDropsTheEffectWithoutRestoring) {
  gm().slowDownPhysicsDuration = 1000;
  SlowDownAndRun(8);
  ExpectPhases("DDDSSSSS");
  Vector3 slowed = near_->velocity();
  levels().SetLoadLevelFlag(0, 0, true);
  ASSERT_TRUE(UntilAnotherLevelPlays(60));
  Frames(30);
  EXPECT_FALSE(gm().isSlowingDownPhysics());
  // The new level sets its own gravity, and it stays so.
  EXPECT_EQ(engine::Physics::gravity(), gravity0);
  EXPECT_LE(near_->velocity().x, slowed.x) << "no restore on a level change";
  EXPECT_FLOAT_EQ(particles_->main.simulationSpeed, kMultiplier);
}

}  // namespace
}  // namespace gametest

}  // namespace game
