/*
 * Checks where a level character's parameter set comes from and how the sensors on its body
 * behave. The parameter tests start a run through the game fixture, replace the base asset with a
 * copy whose fart force is 500 higher, restart, and see which force the new character has. The
 * sensor tests build single components in the fixture's scene and call their contact handlers
 * directly, so the only frames that pass between contacts are those the test asks for.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/PlayerParametersController.h"
#include "game/player/Sensors.h"
#include "support/EngineFixture.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// The base set as the tables name it, with a different fart force.
std::string BaseWithForce(float force) {
  auto base = engine::Resources::LoadJson("PlayerParameters/22");
  EXPECT_TRUE(base);
  // EXPECT_TRUE records the failure but goes on, so a missing asset has to be caught before it is
  // dereferenced.
  if (!base) return "{}";
  (*base)["parameters"]["fartForce"] = force;
  return base->dump();
}

class PlayerParametersTest : public GameTest {
 protected:
  // Has to be read before AddAsset replaces the base set, since the tests compare with the
  // original force.
  float BaseForce() const { return engine::Resources::LoadData<PlayerParameterScriptable>("PlayerParameters/22")->parameters.fartForce; }
};

TEST_F(PlayerParametersTest, WithUpgradesTheFirstStartStoresTheBaseSetAndLaterStartsKeepIt) {
  Run run;
  run.levelTable = "32c";
  Start(run);
  // A single frame, with no wait for LevelStarted, so the set must be stored that early.
  Frames(1);
  float base = BaseForce();
  auto stored = StoredProgress();
  ASSERT_TRUE(stored.is_object());
  ASSERT_TRUE(stored["playerParameter"].is_object()) << "stored in the start sequence itself";
  EXPECT_FLOAT_EQ(stored["playerParameter"]["fartForce"].get<float>(), base);

  // A new build changes the base asset; a player who has played keeps the set they had.
  AddAsset("PlayerParameters/22.json", BaseWithForce(base + 500));
  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  // The asset now says base + 500, so getting base here shows that the stored set won.
  EXPECT_FLOAT_EQ(player().NormalParameters()->fartForce, base);
}

TEST_F(PlayerParametersTest, WithoutUpgradesEveryStartTakesTheBaseSetAfreshAndStoresNone) {
  StartPlaying();
  float base = BaseForce();
  EXPECT_FLOAT_EQ(player().NormalParameters()->fartForce, base);
  AddAsset("PlayerParameters/22.json", BaseWithForce(base + 500));
  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_FLOAT_EQ(player().NormalParameters()->fartForce, base + 500);
  EXPECT_TRUE(StoredProgress()["playerParameter"].is_null());
}

TEST_F(PlayerParametersTest, EachLevelsCharacterIsFittedOutAndTheLastOneIsGone) {
  StartPlaying();
  PlayerMain& first = player();
  // The Ref reads as false once its object is destroyed, which the plain reference `first` could
  // not show.
  engine::Ref<engine::GameObject> firstObject(first.gameObject());
  // Sensors on the spine, both hands and both feet; the input-ray collider on the spine.
  EXPECT_TRUE(first.spineRigidbody->GetComponent<ItemDetector>());
  for (auto& hand : first.hands) EXPECT_TRUE(hand->GetComponent<ItemDetector>());
  for (auto& foot : first.feet) EXPECT_TRUE(foot->GetComponent<ItemDetector>());
  EXPECT_EQ(first.gameObject().layer(), 8) << "the \"Player\" layer";
  EXPECT_EQ(&first.transform().parent()->gameObject(), &gm().PlayerParametersController()->gameObject());

  auto flags = HandDrivenFlags(1, 1);
  first.ForceChangeState(PlayerState::Idle);
  // This ends the level. Afterwards `first` refers to a destroyed character, so player() has to be
  // asked again.
  flags.first[0]->done = true;
  ASSERT_TRUE(UntilAnotherLevelPlays());
  EXPECT_FALSE(firstObject) << "only one level character exists at a time";
  EXPECT_TRUE(player().spineRigidbody->GetComponent<ItemDetector>());
}

/// A pick-up for the sensor tests.
class CountingItem : public engine::Component, public Item {
 public:
  int taken = 0;
  void DoGetItemBehavior() override { ++taken; }
};

class SensorTest : public testsupport::EngineTest {};

TEST_F(SensorTest, AnItemSensorTakesOneItemAFrameAndLowersItsFlagInTheNext) {
  auto& sensor = scene().CreateGameObject("Hand").AddComponent<ItemDetector>();
  // Builds a separate object per call. The sensor is handed only the collider and has to find the
  // item from there.
  auto item = [&](bool isItem) -> engine::Collider& {
    auto& object = scene().CreateGameObject("Thing");
    auto& collider = object.AddComponent<engine::BoxCollider>();
    if (isItem) object.AddComponent<CountingItem>();
    return collider;
  };
  engine::Collider& notAnItem = item(false);
  sensor.OnTriggerEnter(notAnItem);
  // A collider without an item must leave the flag down, or the next real item would be ignored.
  EXPECT_FALSE(sensor.isFeverTimeItem());

  engine::Collider& a = item(true);
  engine::Collider& b = item(true);
  sensor.OnTriggerEnter(a);
  sensor.OnTriggerEnter(b);
  EXPECT_TRUE(sensor.isFeverTimeItem());
  EXPECT_EQ(a.GetComponent<CountingItem>()->taken, 1);
  EXPECT_EQ(b.GetComponent<CountingItem>()->taken, 0) << "ignored while the flag is up";
  // The flag drops during this frame, so b, refused above, can now be taken and its count goes
  // from 0 to 1.
  Frames(1);
  EXPECT_FALSE(sensor.isFeverTimeItem());
  sensor.OnTriggerEnter(b);
  EXPECT_EQ(b.GetComponent<CountingItem>()->taken, 1);
}

TEST_F(SensorTest, OnlyGroundCountsAsLanding) {
  auto& sensor = scene().CreateGameObject("Foot").AddComponent<LandDetector>();
  auto touch = [&](const char* tag) {
    auto& object = scene().CreateGameObject(tag);
    object.SetTag(tag);
    engine::Collision collision;
    collision.gameObject = engine::Ref<engine::GameObject>(object);
    sensor.OnCollisionEnter(collision);
  };
  touch("Player");
  touch("Untagged");
  // Checks both refusals at once: no frame has passed that could have lowered a flag raised by
  // either touch.
  EXPECT_FALSE(sensor.isLanded());
  touch("Ground");
  EXPECT_TRUE(sensor.isLanded());
  Frames(1);
  EXPECT_FALSE(sensor.isLanded());
}

}  // namespace
}  // namespace gametest

}  // namespace game
