/*
 * Runs landing sensors under running physics, stepping a headless engine by frames of 1/120 s. The
 * fixture hangs a small sphere just above a ground box, and the tests read the sensor after the
 * steps: the landing flag that lasts one frame, the touch point, and whether it still counts as
 * standing. The parting cases first let the foot settle and then separate it from the ground in
 * different ways. The last test adds a ball at run time and checks that the dust comes out where
 * it touched.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/LandingDust.h"
#include "game/player/PlayerMain.h"
#include "game/player/Sensors.h"
#include "support/Clock.h"
#include "support/HeadlessConfig.h"

namespace game {
namespace {

constexpr float kStep = 1.0f / 120.0f;

/// A foot with a landing sensor resting on a ground tagged "Ground".
class LandDetectorTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(testsupport::HeadlessConfig("sensors-test"));
    // The same kStep that Steps passes to each frame, so physics and frames advance together.
    testsupport::Clock::SetFixedDeltaTime(kStep);
    engine_->AddSystem<engine::PhysicsSystem>();
    engine::InstallParticles(*engine_);
    ground = &scene().CreateGameObject("Ground");
    ground->SetTag("Ground");
    // A box 1 high centred at -0.5 has its top at y = 0, the height the landing points are
    // compared with.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>().size = {20, 1, 20};
    foot = &scene().CreateGameObject("Foot");
    // With a radius of 0.2 the sphere's lowest point starts 0.2 above the ground, so it has to
    // fall before it lands.
    foot->transform().SetPosition({0, 0.4f, 0});
    foot->AddComponent<engine::SphereCollider>().radius = 0.2f;
    body = &foot->AddComponent<engine::Rigidbody>();
    sensor = &foot->AddComponent<LandDetector>();
  }
  void TearDown() override { engine_.reset(); }

  // Public, like the fields below, since the parting lambdas reach them through a LandDetectorTest
  // reference.
  engine::Scene& scene() { return engine_->scene(); }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) engine_->Frame(kStep);
  }

  // Owns the scene. The raw pointers after it refer to objects in that scene and dangle once
  // TearDown resets it.
  std::unique_ptr<engine::Engine> engine_;
  engine::GameObject* ground = nullptr;
  engine::GameObject* foot = nullptr;
  engine::Rigidbody* body = nullptr;
  LandDetector* sensor = nullptr;
};

TEST_F(LandDetectorTest, ALandingRaisesTheFlagForOneFrameAndTellsWhereItTouched) {
  bool landed = false;
  engine::Vector3 where{0.0f};
  // Allows one second for the fall and stops at the first landed frame, because the flag is down
  // again a step later.
  for (int i = 0; i < 120 && !landed; ++i) {
    Steps(1);
    landed = sensor->isLanded();
    where = sensor->landingPoint();
  }
  ASSERT_TRUE(landed);
  EXPECT_NEAR(where.y, 0.0f, 0.05f) << "the point where the foot met the ground, not the foot's centre";
  Steps(1);
  EXPECT_FALSE(sensor->isLanded());
  EXPECT_TRUE(sensor->isOnGround());
}

/// However the foot and the ground part, the sensor must not go on counting
/// the foot as standing: a character taken for landed in mid-air firms up and
/// drops, and one that never lands again cannot aim.
struct PartingCase {
  const char* name;
  // Separates the foot from the ground in one way, once the foot is known to stand.
  std::function<void(LandDetectorTest&)> part;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const PartingCase& c, std::ostream* os) { *os << c.name; }

class LandDetectorParting : public LandDetectorTest, public ::testing::WithParamInterface<PartingCase> {};

TEST_P(LandDetectorParting, TheFootNoLongerCountsAsOnTheGround) {
  // Two seconds for the foot to land and settle; the assertion below makes sure there is a contact
  // to lose.
  Steps(240);
  ASSERT_TRUE(sensor->isOnGround());
  GetParam().part(*this);
  // The sensor has three steps to notice the parting, so it need not react in the same frame.
  Steps(3);
  EXPECT_FALSE(sensor->isOnGround());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LandDetectorParting,
    ::testing::Values(
        PartingCase{"GroundDestroyed", [](LandDetectorTest& t) { t.scene().Destroy(*t.ground); }},
        PartingCase{"GroundSwitchedOff", [](LandDetectorTest& t) { t.ground->SetActive(false); }},
        PartingCase{"GroundColliderDisabled",
                    [](LandDetectorTest& t) { t.ground->GetComponent<engine::BoxCollider>()->SetEnabled(false); }},
        PartingCase{"FootSwitchedOffAndOnInTheAir",
                    [](LandDetectorTest& t) {
                      t.foot->SetActive(false);
                      // Moved while switched off, so the foot comes back with no ground within
                      // reach.
                      t.foot->transform().SetPosition({0, 5, 0});
                      t.foot->SetActive(true);
                    }},
        PartingCase{"SleepingFootLifted",
                    [](LandDetectorTest& t) {
                      // Sleep comes before the move, so the foot is lifted while its body is at
                      // rest.
                      t.body->Sleep();
                      t.foot->transform().SetPosition({0, 5, 0});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

/// The dust follows the sensors the character lands by, also one a control
/// scheme adds at run time (a ball's sphere), and puffs where the body met the
/// ground rather than at the body's middle, inside a ball.
TEST_F(LandDetectorTest, TheDustPuffsWhereAnAddedSensorTouchedTheGround) {
  auto& character = scene().CreateGameObject("Character");
  auto& player = character.AddComponent<PlayerMain>();
  auto& dust = character.AddComponent<LandingDust>();
  auto& emitter = scene().CreateGameObject("Dust", &character).AddComponent<engine::ParticleSystem>();
  // With this off, a particle counted below speaks for a landing and not for an emitter that
  // started by itself.
  emitter.main.playOnAwake = false;
  dust.dust = &emitter;
  auto& ball = scene().CreateGameObject("Ball", &character);
  // x = 3 keeps the ball clear of the foot at x = 0, and its lowest point starts 1.5 - 0.5 = 1
  // above the ground.
  ball.transform().SetPosition({3, 1.5f, 0});
  ball.AddComponent<engine::SphereCollider>().radius = 0.5f;
  ball.AddComponent<engine::Rigidbody>();
  // The sensor joins the player's list after LandingDust was added, and nothing here tells the
  // dust about it.
  player._landDetectors.emplace_back(&ball.AddComponent<LandDetector>());
  bool puffed = false;
  for (int i = 0; i < 240 && !puffed; ++i) {
    Steps(1);
    puffed = emitter.particleCount() > 0;
  }
  ASSERT_TRUE(puffed) << "no dust where the ball landed";
  // On landing the ball's centre is near y = 0.5, so a tolerance of 0.05 tells the touch point
  // from the centre.
  EXPECT_NEAR(emitter.transform().position().x, 3.0f, 0.05f);
  EXPECT_NEAR(emitter.transform().position().y, 0.0f, 0.05f) << "the puff is inside the ball";
}

}  // namespace
}  // namespace game
