#include <map>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "game/framework/LevelPrefab.h"
#include "game/player/PlayerControl19a.h"
#include "game/player/PlayerControl_GunSprint.h"
#include "game/player/PlayerControl_GunSprint033.h"
#include "game/player/PlayerControl_Korogarimasu.h"
#include "game/player/PlayerControl_LazyJump.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

using engine::Vector3;

/// The schemes push whatever body the game calls its player. Once a level
/// plays, the game's player is swapped for a stand-in of three free-floating
/// upper bodies (mass 1, no gravity, no turning), so that what the scheme
/// adds can be read off their velocities; the level's own character still
/// runs the fart timing and asks the scheme, as in play.
class ControlSchemeTest : public GameTest {
 protected:
  static constexpr float kStep = 1.0f / 120;

  void PlayWithStandIn(const std::string& table) {
    // The shipped table's scheme on a plain level loaded on its own: the
    // level's own character, left alone, must neither restart a seamless
    // level (and with it the scheme) nor land (which resets the scheme's
    // flags) in the middle of a check.
    std::ifstream in(engine::Resources::Root() / "LevelTables" / (table + ".json"));
    auto json = nlohmann::json::parse(in);
    json["isSeamless"] = false;
    json["levelsName"] = {"Tutorial/Level1"};
    AddAsset("LevelTables/" + table + "OneByOne.json", json.dump());
    Run run;
    run.levelTable = table + "OneByOne";
    StartPlaying(run);
    character_ = &player();
    params_ = character_->NormalParameters();
    ASSERT_TRUE(params_);
    auto& root = scene().CreateGameObject("StandIn");
    for (int i = 0; i < 3; ++i) {
      auto& part = scene().CreateGameObject("Upper" + std::to_string(i), &root);
      part.transform().SetPosition({5.0f * static_cast<float>(i), 500, 0});  // apart, and far from the level
      auto& body = part.AddComponent<engine::Rigidbody>();
      body.useGravity = false;
      body.constraints = engine::RigidbodyConstraints::FreezeRotation;
      upper_.push_back(&body);
    }
    standIn_ = &root.AddComponent<PlayerMain>();
    for (auto* body : upper_) standIn_->_upperRigidbodies.emplace_back(body);
    standIn_->spineRigidbody = engine::Ref<engine::Rigidbody>(upper_[0]);
    gm().playerMain = engine::Ref<PlayerMain>(standIn_);
    // The level's own character still stands in the level and would report
    // its landings to the scheme; only the stand-in's flight counts here.
    character_->_landDetectors.clear();
    probe_ = &engine().AddSystem<StepProbe>();
    probe_->onStep = [this](int) {
      std::vector<Vector3> v;
      for (auto* body : upper_) v.push_back(body->velocity());
      velocities_.push_back(v);
      slowing_.push_back(gm().isSlowingDownPhysics());
    };
  }
  /// Turns a stand-in body so that its right axis is `right`.
  void FaceRight(int index, Vector3 right) {
    upper_[static_cast<std::size_t>(index)]->transform().SetRotation(
        engine::Math::FromToRotation({1, 0, 0}, glm::normalize(right)));
  }
  /// The velocity each physics step added to body `index`, from step `from` on.
  std::vector<Vector3> Changes(std::size_t index, std::size_t from = 0) const {
    std::vector<Vector3> out;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < velocities_.size(); ++i) {
      Vector3 d = velocities_[i][index] - velocities_[i - 1][index];
      if (glm::length(d) > 1e-5f) out.push_back(d);
    }
    return out;
  }

  PlayerMain* character_ = nullptr;
  PlayerParameter* params_ = nullptr;
  PlayerMain* standIn_ = nullptr;
  std::vector<engine::Rigidbody*> upper_;
  StepProbe* probe_ = nullptr;
  std::vector<std::vector<Vector3>> velocities_;
  std::vector<bool> slowing_;
};

void ExpectVec(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

TEST(KorogarimasuRoll, TheWorkedExample) {
  PlayerControl_Korogarimasu scheme;
  PlayerParameter p;
  p.fartForceVector = {2, 3, 4};
  ASSERT_EQ(scheme.startFartDirectionX(), 1);
  // Head right axis (-0.5, -0.8, 0), start sign +1, default extra forces 1 and 10.
  ExpectVec(scheme.RollForce(-0.5f, -0.8f, p), {(1 + 0.5f) * 2, (10 + 0.8f) * 3, 0});
  ExpectVec(scheme.RollForce(-0.5f, -0.8f, p), {3, 32.4f, 0});
  // A head turned the other way gets no extra forces: the push only rights it.
  ExpectVec(scheme.RollForce(0.5f, 0.8f, p), {-0.5f * 2, -0.8f * 3, 0});
}

TEST_F(ControlSchemeTest, KorogarimasuRollsAlongTheHeadsAxesForEachStepOfTheFart) {
  PlayWithStandIn("Korogarimasu");
  // 2.5 steps of push: the step in which the time runs out still pushes, so three.
  params_->fartDuration = 2.5f * kStep;
  for (int i = 0; i < 3; ++i) FaceRight(i, {-0.6f, -0.8f, 0});
  auto* scheme = dynamic_cast<PlayerControl_Korogarimasu*>(levels().PlayerControl());
  ASSERT_TRUE(scheme);
  Press({540, 960});
  ASSERT_GT(RunUntil([&] { return character_->playerState() == PlayerState::Idle; }, 120), 0);
  // Start sign +1 (no goal to face); c = addXDirectionForce + 0.6, e = addYDirectionForce + 0.8 on fartForceVector.
  Vector3 force{(scheme->addXDirectionForce + 0.6f) * params_->fartForceVector.x,
                (scheme->addYDirectionForce + 0.8f) * params_->fartForceVector.y, 0};
  for (std::size_t body = 0; body < 3; ++body) {
    auto pushes = Changes(body);
    ASSERT_EQ(pushes.size(), 3u) << "body " << body;
    for (auto& dv : pushes) ExpectVec(dv, force * kStep);
  }

  // In the air, a head whose right axis points right starts the spin the other way.
  Release();
  Frames(2);
  ASSERT_EQ(character_->playerState(), PlayerState::Idle);
  for (int i = 0; i < 3; ++i) {
    FaceRight(i, {0.6f, 0.8f, 0});
    upper_[static_cast<std::size_t>(i)]->SetVelocity(Vector3(0.0f));
  }
  Frames(1);
  std::size_t before = velocities_.size();
  Press({540, 960});
  ASSERT_GT(RunUntil([&] { return character_->playerState() == PlayerState::Farting; }, 10), 0);
  ASSERT_GT(RunUntil([&] { return character_->playerState() == PlayerState::Idle; }, 120), 0);
  EXPECT_EQ(scheme->startFartDirectionX(), -1);
  auto pushes = Changes(2, before);
  ASSERT_EQ(pushes.size(), 3u);
  // c = -0.6 - addXDirectionForce, e = -0.8.
  ExpectVec(pushes[0],
            Vector3{(-0.6f - scheme->addXDirectionForce) * params_->fartForceVector.x, -0.8f * params_->fartForceVector.y, 0} *
                kStep);
  Release();
}

TEST_F(ControlSchemeTest, TheFirstDashAfterALandingHeadsForTheGoalFromWhereTheBodyIs) {
  PlayWithStandIn("GunSprint");
  // The character's root stays where it was placed, left of the goal, while
  // the body has rolled on past it.
  auto& goal = scene().CreateGameObject("Goal");
  goal.transform().SetPosition({0, 500, 0});
  levels().currentLevel()->goalTransform = engine::Ref<engine::Transform>(&goal.transform());
  standIn_->transform().SetPosition({-20, 0, 0});
  upper_[0]->transform().SetPosition({10, 500, 0});
  Press({540, 960});
  Frames(2);
  auto* scheme = dynamic_cast<PlayerControl_GunSprint*>(levels().PlayerControl());
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->fartDirection().x, -1.0f);
  Release();
}

TEST_F(ControlSchemeTest, LazyJumpPushesOnceAlongTheSwipe) {
  PlayWithStandIn("LazyJump");
  Press({400, 600});
  Frames(2);
  Move({700, 1000});  // 300 right, 400 up
  Frames(2);
  ASSERT_EQ(character_->playerState(), PlayerState::Wait) << "a swipe fires on release";
  engine::Input::Queue(engine::InputEvent::Release({700, 1000}));
  Frames(3);
  auto* scheme = dynamic_cast<PlayerControl_LazyJump*>(levels().PlayerControl());
  ASSERT_TRUE(scheme);
  ExpectVec(scheme->headRotateDirection(), {0.6f, 0.8f, 0}, 1e-5f);
  EXPECT_NE(character_->playerState(), PlayerState::Wait);

  ASSERT_GT(RunUntil([&] { return character_->playerState() == PlayerState::Idle; }, 120), 0);
  // One impulse on each upper body, (0.6 F, addYForce + 0.8 F, 0), and none after it.
  Vector3 impulse{0.6f * params_->fartForce, params_->addYForce + 0.8f * params_->fartForce, 0};
  for (std::size_t body = 0; body < 3; ++body) {
    auto pushes = Changes(body);
    ASSERT_EQ(pushes.size(), 1u) << "body " << body;
    ExpectVec(pushes[0], impulse);
  }
}

struct AimCase {
  const char* name;
  Vector3 spineRight;
  bool down;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class GunSprint033Aim : public ControlSchemeTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(GunSprint033Aim, FiresOnceAfterTheSlowMotionWithDownwardPushesHalved) {
  const AimCase& c = GetParam();
  PlayWithStandIn("GunSprint033");
  FaceRight(0, c.spineRight);
  Press({540, 960});
  Frames(6);
  EXPECT_TRUE(gm().isSlowingDownPhysics()) << "aiming runs in slow motion";
  EXPECT_EQ(character_->playerState(), PlayerState::Wait);
  std::size_t released = velocities_.size();
  Release();
  ASSERT_GT(RunUntil([&] { return character_->playerState() == PlayerState::Idle; }, 120), 0);

  auto pushes = Changes(2, released);
  ASSERT_EQ(pushes.size(), 1u);
  // Fired opposite the spine's right axis: (0, addYForce -/+ fartForce, 0), halved when it points down.
  float y = params_->addYForce + (c.down ? -params_->fartForce : params_->fartForce);
  ASSERT_EQ(y < 0, c.down) << "the parameters must make the push point the way the case says";
  ExpectVec(pushes[0], {0, c.down ? y * 0.5f : y, 0});
  // Held back until the slow motion is over: the push comes in the step that ends it.
  for (std::size_t i = released; i < velocities_.size(); ++i) {
    if (glm::length(velocities_[i][2]) > 1e-5f) {
      EXPECT_FALSE(slowing_[i]);
      EXPECT_TRUE(slowing_[i - 1]);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Aims, GunSprint033Aim,
                         ::testing::Values(AimCase{"Down", {0, 1, 0}, true}, AimCase{"Up", {0, -1, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TapCase {
  const char* name;
  int heldFrames;
  bool farts;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class HoldAndDragTap : public GameTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(HoldAndDragTap, OnlyAHoldStartsAFart) {
  StartPlaying();
  Press({700, 1200});
  Frames(GetParam().heldFrames);
  Release();
  Frames(5);
  EXPECT_EQ(player().playerState() != PlayerState::Wait, GetParam().farts);
}

// Released in the frame after the press, the pointer is never reported as held.
INSTANTIATE_TEST_SUITE_P(Taps, HoldAndDragTap,
                         ::testing::Values(TapCase{"OneFrame", 1, false}, TapCase{"TwoFrames", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The rolling schemes wrap the character in a ball; it must still hold together.
class BallSchemeTest : public GameTest, public ::testing::WithParamInterface<const char*> {
 protected:
  /// Each body's distance from the body its joint holds it to, by muscle.
  static std::map<std::string, float> JointLengths() {
    std::map<std::string, float> lengths;
    for (auto& m : player().ActiveRagdoll()->muscles) {
      engine::ConfigurableJoint* j = m.joint.Get();
      if (!j || !j->connectedBody) continue;
      lengths[m.name] = glm::distance(j->transform().position(), j->connectedBody->transform().position());
    }
    return lengths;
  }
};

TEST_P(BallSchemeTest, TheBallDoesNotPushTheLimbsOffTheBody) {
  StartPlaying();  // the plain scheme: the character as built
  Frames(30);
  auto rest = JointLengths();
  Run run;
  run.levelTable = GetParam();
  Stop();
  StartPlaying(run);
  Frames(30);
  for (auto& [name, length] : JointLengths()) {
    EXPECT_LT(length, rest[name] + 0.1f) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, BallSchemeTest, ::testing::Values("GunSprint", "GunSprint033", "Korogarimasu"));

}  // namespace
}  // namespace gametest

}  // namespace game
