/*
 * Runs the game a frame at a time to check which level is picked, how it is built and placed, and
 * what stays stored when a level is cleared or failed. A typical test writes a level table as an
 * asset, names it in a Run, starts the game and steps frames until the level manager, game state
 * or interface shows the expected result. Stored preferences carry progress from one run to the
 * next, so several tests start the game twice. Loops over several tables stop the game and empty
 * the log between rounds. The seamless tests reuse the same helpers on a table whose levels are
 * stacked in one scene.
 */
#include <nlohmann/json.hpp>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Template.h"
#include "engine/physics/Collision.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/content/Coins.h"
#include "game/framework/StageColliderSetter.h"
#include "support/Clock.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

class LevelLoadingTest : public GameTest {
 protected:
  // Ends the played level as a success by raising the done flag and leaving the failed flag beside
  // it down. It steps a single frame, so the next level is not in play on return and the caller
  // has to wait for it.
  void Clear() {
    auto flags = HandDrivenFlags(1, 1);
    player().ForceChangeState(PlayerState::Idle);
    flags.first[0]->done = true;
    Frames(1);
  }
  // Takes the same path as a clear, but raises a flag from the second list, which holds the
  // failing ones.
  void Fail() {
    auto flags = HandDrivenFlags(1, 1);
    player().ForceChangeState(PlayerState::Idle);
    flags.second[0]->failed = true;
    Frames(1);
  }
  /// Runs until the level at `index` plays.
  void UntilPlaying(int index) {
    // The index is tested along with the state, because the state alone could still describe the
    // level before. A failed ASSERT here leaves only this helper, so the calling test goes on to
    // its next line.
    ASSERT_GT(RunUntil([&] {
                return LevelStarted() && gm().gameState() == State::Playing && levels().pureLevelIndex() == index;
              },
                       900),
              0)
        << "level " << index << " never started";
  }
};

TEST_F(LevelLoadingTest, TheLevelCountFromPreferencesRaisesTheIndexAndTheListWraps) {
  // Ten entries, so index 23 plays entry 3; coins of entry i are worth 10 (i + 1).
  std::string names, coins;
  // Six level names fill ten entries, so the name alone does not tell the entry: Level4 is entry 3
  // and also entry 9. The normalized index and the coin value settle which one is played.
  const char* levelsOfTen[] = {"Level1", "Level2", "Level3", "Level4", "Level5",
                               "Level6", "Level1", "Level2", "Level3", "Level4"};
  for (int i = 0; i < 10; ++i) {
    names += std::string(i ? "," : "") + "\"Tutorial/" + levelsOfTen[i] + "\"";
    coins += std::string(i ? "," : "") + "{\"count\": 1, \"value\": " + std::to_string(10 * (i + 1)) + "}";
  }
  AddAsset("OutGameStates/TenCoins.json", "{\"levelAndCoins\": [" + coins + "]}");
  AddAsset("LevelTables/Ten.json", "{\"levelsName\": [" + names +
                                       "], \"isStrengthenFart\": true, \"outGameStates\": \"OutGameStates/TenCoins\"}");
  Run run;
  run.levelTable = "Ten";
  // The count is written before the first frame, so it is already there when the game compares it
  // with its own level index.
  run.beforeFirstFrame = [] { engine::Preferences::SetInt("LevelCount", 23); };
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);

  EXPECT_TRUE(Logged("currentLevelData And prefsLevelData is different"));
  EXPECT_EQ(levels().pureLevelIndex(), 23);
  // 23 modulo 10 entries is 3, whose name is Level4. The pure index stays at 23 and is the one
  // that gets stored.
  EXPECT_EQ(levels().normalizedLevelIndex(), 3);
  EXPECT_EQ(CurrentLevelName(), "Level4");
  EXPECT_EQ(StoredProgress()["levelIndex"], 23);
  EXPECT_EQ(ui().levelText->text, "LEVEL 24") << "the number keeps counting past the end of the list";

  // A collected coin pays the entry of the level being played.
  int before = gm().SaveData().money;
  // The collision is handed straight to the coin's handler with the player as the touching object,
  // so the payment does not depend on physics bringing the two together.
  auto coin = engine::Instantiate(scene(), "Props/Coin");
  ASSERT_TRUE(coin.root);
  engine::Collision touch;
  touch.gameObject = engine::Ref<engine::GameObject>(player().gameObject());
  coin.root->GetComponent<CoinCollisionDetector>()->OnCollisionEnter(touch);
  // Entry 3 is worth 10 * (3 + 1) = 40. Paying by the pure index 23 would find no entry in a list
  // of ten.
  EXPECT_EQ(gm().SaveData().money, before + 40);

  // This table starts its levels in Pause, so a tap is needed before the level can be cleared.
  Press({540, 1100});
  Frames(2);
  Release();
  ASSERT_EQ(gm().gameState(), State::Playing);
  Clear();
  ASSERT_GT(RunUntil([] { return LevelStarted() && levels().pureLevelIndex() == 24; }, 600), 0);
  EXPECT_EQ(levels().normalizedLevelIndex(), 4);
  EXPECT_EQ(CurrentLevelName(), "Level5");
  EXPECT_EQ(StoredProgress()["levelIndex"], 24);
}

// The level after a clear is built while the result shows, asleep under a
// holder, and the change wakes that very tree at the scene's root.
TEST_F(LevelLoadingTest, TheNextLevelIsBuiltDuringTheResultDelayAndWokenAtTheChange) {
  StartPlaying();
  LevelPrefab* played = levels().currentLevel();
  ASSERT_TRUE(played);
  // Searches the root objects afresh on each call, so the same lambda can show that the holder has
  // appeared and, later, that it is gone.
  auto staging = [&]() -> engine::GameObject* {
    for (engine::GameObject* root : scene().rootObjects()) {
      if (root->name() == "Next level") return root;
    }
    return nullptr;
  };
  Clear();
  ASSERT_GT(RunUntil([&] { return staging() != nullptr; }, 30), 0) << "nothing was built ahead";
  engine::GameObject* holder = staging();
  EXPECT_FALSE(holder->activeInHierarchy());
  // The argument true includes inactive objects. Without it the search would pass over the level,
  // which sleeps under an inactive holder.
  LevelPrefab* staged = holder->GetComponentInChildren<LevelPrefab>(true);
  ASSERT_TRUE(staged);
  EXPECT_FALSE(staged->gameObject().activeInHierarchy()) << "asleep until the change";
  EXPECT_EQ(levels().currentLevel(), played) << "the cleared level still shows";
  // The id is kept by value to prove after the change that the level was moved and not built a
  // second time.
  engine::ObjectId stagedId = staged->gameObject().GetInstanceID();

  ASSERT_TRUE(UntilAnotherLevelPlays());
  LevelPrefab* now = levels().currentLevel();
  EXPECT_EQ(now->gameObject().GetInstanceID(), stagedId);
  EXPECT_TRUE(now->gameObject().activeInHierarchy());
  EXPECT_EQ(now->gameObject().parentObject(), nullptr);
  EXPECT_EQ(staging(), nullptr) << "the holder goes with the change";
  EXPECT_EQ(levels().pureLevelIndex(), 1);
}

TEST_F(LevelLoadingTest, AStoredIndexAboveTheLevelCountIsKept) {
  StartPlaying();
  // The stored index is beyond the list of six on purpose: 8 modulo 6 is 2, yet the restart must
  // still report 8 and not the wrapped value.
  gm().SaveLevelData(8);
  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_EQ(levels().pureLevelIndex(), 8);
  EXPECT_EQ(CurrentLevelName(), "Level3") << "8 in a list of six is its entry 2";
  EXPECT_FALSE(Logged("currentLevelData And prefsLevelData is different"));
}

TEST_F(LevelLoadingTest, AStoredRecordThatCannotBeReadStartsFreshWithoutStoppingTheGame) {
  StartPlaying();
  gm().SaveLevelData(4);
  Stop();
  Run run;
  run.beforeFirstFrame = [] {
    const char* key = "Vexlo.HyperCasual.SystemService.SaveData";
    auto kit = nlohmann::json::parse(engine::Preferences::GetString(key, ""));
    // The progress is a JSON text inside the kit's own JSON record. Cutting it off after the key
    // leaves the outer record readable, so only the inner parse fails.
    kit["userData"] = "{\"levelIndex\": ";
    engine::Preferences::SetString(key, kit.dump());
  };
  StartPlaying(run);
  EXPECT_EQ(levels().pureLevelIndex(), 0);
  EXPECT_EQ(CurrentLevelName(), "Level1");
  Frames(60);
  EXPECT_EQ(gm().gameState(), State::Playing);
  EXPECT_EQ(StoredProgress()["levelIndex"], 0) << "the game stores a sound record again";
}

/// The entries of the shipped fallback table, as its file lists them.
std::vector<std::string> FallbackEntries() {
  // Gives an empty list if the table does not load; the at() calls of the tests then throw instead
  // of reading past the end.
  auto table = engine::Resources::LoadJson("LevelTables/25");
  return table ? (*table)["levelsName"].get<std::vector<std::string>>() : std::vector<std::string>{};
}
/// A level's root is named after the last part of its entry.
std::string LevelName(const std::string& entry) { return entry.substr(entry.find_last_of('/') + 1); }

TEST_F(LevelLoadingTest, AMissingLevelTableFallsBackToTable25) {
  Run run;
  run.levelTable = "NoSuchTable";
  // The fallback may be a shop table, which waits for a tap: the level's start is enough here.
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_TRUE(Logged("Failed to load level table : LevelTables/NoSuchTable , so load LevelTables/25 instead."));
  auto fallback = FallbackEntries();
  EXPECT_EQ(levels().levelsName(), fallback);
  EXPECT_EQ(CurrentLevelName(), LevelName(fallback.at(0)));
}

TEST_F(LevelLoadingTest, AMissingLevelTemplatePlaysTheFallbackTablesEntry) {
  // The first entry loads and the second does not, so the fallback happens at a level change in
  // the middle of a run, not at the start.
  AddAsset("LevelTables/Broken.json", R"({"levelsName": ["Tutorial/Level1", "Nowhere/Level"]})");
  Run run;
  run.levelTable = "Broken";
  StartPlaying(run);
  Clear();
  UntilPlaying(1);
  EXPECT_TRUE(Logged("Failed to load level table : Nowhere/Level , so load LevelTables/25 instead."));
  auto fallback = FallbackEntries();
  // The index survives the swap of lists: the player goes on at entry 1 of the new list, not at
  // its beginning.
  EXPECT_EQ(CurrentLevelName(), LevelName(fallback.at(1))) << "entry 1 of the fallback list";
  EXPECT_EQ(levels().levelsName(), fallback);
}

// The name of the level that failed to load is logged after the fallback
// table has replaced the list it came from.
TEST_F(LevelLoadingTest, AFailedLevelIsNamedInTheLogAndTheFallbackTablePlays) {
  // An empty list has no name to report, so Level0 is logged. The long name is too big for a
  // string's inline storage; its text lives on the heap and goes away with the list, so the log
  // line must not depend on that list's memory.
  for (auto [list, failed] : {std::pair{"[]", "Level0"},
                              std::pair{R"(["Tutorial/NoSuchLevelWithANameLongerThanAnyInlineBuffer"])",
                                        "Tutorial/NoSuchLevelWithANameLongerThanAnyInlineBuffer"}}) {
    SCOPED_TRACE(list);
    AddAsset("LevelTables/Broken.json", std::string(R"({"levelsName": )") + list + "}");
    Run run;
    run.levelTable = "Broken";
    StartPlaying(run);
    EXPECT_TRUE(Logged(std::string("Failed to load level table : ") + failed + " , so load LevelTables/25 instead."));
    EXPECT_EQ(CurrentLevelName(), LevelName(FallbackEntries().at(0)));
    Stop();
    lines.clear();
  }
}

TEST_F(LevelLoadingTest, APhysicsRateNoPhoneCanRunIsBoundedWithAWarning) {
  // Each pair is the divisor in the table and the rate expected from it: 1e30 and 100000 come down
  // to 600, 2 goes up to 30, and 50 lies within the bounds and stays.
  for (auto [divisor, expected] : {std::pair{"1e30", 600}, std::pair{"100000", 600}, std::pair{"2", 30},
                                   std::pair{"50", 50}}) {
    SCOPED_TRACE(divisor);
    AddAsset("LevelTables/Fast.json",
             std::string(R"({"levelsName": ["Tutorial/Level1"], "fixedTimeStepDivisor": )") + divisor + "}");
    Run run;
    run.levelTable = "Fast";
    StartPlaying(run);
    EXPECT_EQ(levels().fixedTimeStepDivisor(), expected);
    // The physics step is the inverse of the bounded rate, so 600 gives 1/600 of a second and 30
    // gives 1/30.
    EXPECT_FLOAT_EQ(testsupport::Clock::fixedDeltaTime(), 1.0f / static_cast<float>(expected));
    // The warning is expected only where the value was changed. The last case wants none, which is
    // why the log is emptied after each round.
    EXPECT_EQ(Logged("fixedTimeStepDivisor"), expected != 50);
    Stop();
    lines.clear();
  }
}

// A designer's one level (`--level`) plays as the campaign has it at its place,
// after a clear and after a failure alike, and leaves the player's place stored.
TEST_F(LevelLoadingTest, OneLevelPlayedOverAndOverKeepsItsPlaceInTheTable) {
  AddAsset("LevelTables/SeamlessTutorial.json", R"({"levelsName": ["Tutorial/Level1", "Tutorial/Level2",
    "Tutorial/Level3"], "_playerControl": "PlayerControls/PlayerControl19a", "isSeamless": true, "controlType": 1})");
  struct Case {
    const char* table;
    const char* level;
    const char* name;
    int place;
  };
  // The level can be given as a number counted from one, as the last part of an entry, or as the
  // whole entry. The place counts from zero, so "3" is place 2 and the header reads LEVEL 3.
  for (Case c : {Case{"HoldAndDrag", "3", "Level3", 2}, Case{"HoldAndDrag", "Level5", "Level5", 4},
                 Case{"SeamlessTutorial", "Tutorial/Level2", "Level2", 1}}) {
    SCOPED_TRACE(std::string(c.table) + " " + c.level);
    Run run;
    run.levelTable = c.table;
    StartPlaying(run);
    // A first run without a chosen level stores 7, a place none of the cases uses, so that any
    // write by the second run would show.
    gm().SaveLevelData(7);
    Stop();

    run.level = c.level;
    StartPlaying(run);
    const std::string header = "LEVEL " + std::to_string(c.place + 1);
    EXPECT_EQ(CurrentLevelName(), c.name);
    EXPECT_EQ(ui().levelText->text, header);
    Clear();
    ASSERT_TRUE(UntilAnotherLevelPlays());
    EXPECT_EQ(CurrentLevelName(), c.name);
    // The index stays put after the clear, where an ordinary run would have moved on by one.
    EXPECT_EQ(levels().pureLevelIndex(), c.place);
    EXPECT_EQ(ui().levelText->text, header);
    Fail();
    ASSERT_TRUE(UntilAnotherLevelPlays());
    EXPECT_EQ(CurrentLevelName(), c.name);
    EXPECT_EQ(ui().levelText->text, header);
    EXPECT_EQ(StoredProgress()["levelIndex"], 7) << "the player's own place";
    Stop();
    lines.clear();
  }
}

// Seamless tables stack the levels: each next level waits below the played one,
// its roof top at the played level's ground bottom (plus the scene's adjustment,
// -2 in y), its respawn point at the played ground's right edge.
class SeamlessTest : public LevelLoadingTest {
 protected:
  // The base set-up comes first, and the table must exist as an asset before the run that names it
  // starts.
  void SetUp() override {
    LevelLoadingTest::SetUp();
    // The tutorial levels stacked: their stage sizes are the figures below.
    AddAsset("LevelTables/SeamlessTutorial.json", R"({"levelsName": ["Tutorial/Level1", "Tutorial/Level2", "Tutorial/Level3",
      "Tutorial/Level4", "Tutorial/Level5", "Tutorial/Level6"], "playerParameterScriptable": "PlayerParameters/22",
      "_playerControl": "PlayerControls/PlayerControl19a", "isSeamless": true, "controlType": 1})");
    Run run;
    run.levelTable = "SeamlessTutorial";
    StartPlaying(run);
  }
  static void ExpectPlacedBelow(LevelPrefab& upper, LevelPrefab& lower) {
    EXPECT_NEAR(lower.StageSetter()->roofTopY(), upper.StageSetter()->groundBottomY() - 2, 1e-4);
    engine::Transform& ground = upper.StageSetter()->Ground();
    // The ground's position is its centre, so half its width is added to reach the right edge.
    EXPECT_NEAR(lower.playerRespawnTransform()->position().x, ground.position().x + ground.localScale().x / 2, 1e-4);
    EXPECT_NEAR(lower.transform().position().z, upper.transform().position().z, 1e-4);
  }
};

TEST_F(SeamlessTest, TheNextLevelWaitsBelowThePlayedOne) {
  LevelPrefab* current = levels().currentLevel();
  LevelPrefab* next = levels().nextLevel();
  ASSERT_TRUE(current);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->gameObject().name(), "Level2");
  // Tutorial stages: ground 24 wide with its bottom at -1, roof top at 15, respawn 8 left of the root.
  engine::Vector3 at = next->transform().position();
  // The ground's right edge is at 24 / 2 = 12. The respawn point has to land there and lies 8 left
  // of the root, so the root goes to x = 20.
  EXPECT_NEAR(at.x, 12 + 8, 1e-4);
  // The roof top belongs 2 below the ground bottom, at -1 - 2 = -3. It is 15 above the root, which
  // puts the root at y = -18.
  EXPECT_NEAR(at.y, -1 - 15 - 2, 1e-4);
  ExpectPlacedBelow(*current, *next);
  EXPECT_EQ(next->levelState(), LevelPrefab::LevelState::Wait);
  // The waiting level's player and camera are switched off, so that only the played level's own
  // are active.
  EXPECT_FALSE(next->PlayerMain()->gameObject().activeSelf());
  EXPECT_FALSE(next->camera()->gameObject().activeSelf());
}

TEST_F(SeamlessTest, AClearPlaysTheLevelBelowAndKeepsTheClearedOneOutOfSightUntilTheNextClear) {
  LevelPrefab* first = levels().currentLevel();
  LevelPrefab* second = levels().nextLevel();
  engine::Vector3 secondAt = second->transform().position();
  // The raw pointer cannot tell whether its object still exists. The Ref turns false once the
  // object is destroyed, which the end of this test relies on.
  engine::Ref<engine::GameObject> firstObject(first->gameObject());

  Clear();
  EXPECT_FALSE(ui().clearImage->gameObject().activeSelf()) << "no result image unless an interstitial is due";
  // Stops at the very frame the second level becomes current, while the cleared one is still
  // active. Waiting until play begins would miss that moment, as the cleared level is hidden by
  // then.
  ASSERT_GT(RunUntil([&] { return levels().currentLevel() == second; }), 0);
  EXPECT_TRUE(first->gameObject().activeSelf()) << "the camera comes down from the cleared level";
  UntilPlaying(1);
  EXPECT_EQ(levels().beforeLevel(), first);
  EXPECT_EQ(first->levelState(), LevelPrefab::LevelState::Stop);
  EXPECT_FALSE(first->gameObject().activeSelf()) << "out of play, the cleared level would float in the sky";
  EXPECT_EQ(levels().currentLevel(), second);
  EXPECT_EQ(second->levelState(), LevelPrefab::LevelState::Play);
  EXPECT_EQ(second->transform().position(), secondAt) << "the played level does not move";
  // Each level brings its own player, so the game manager must now point at the second level's.
  EXPECT_EQ(gm().playerMain.Get(), second->PlayerMain());
  EXPECT_NEAR(player().transform().position().x, second->playerRespawnTransform()->position().x, 1e-4);
  LevelPrefab* third = levels().nextLevel();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->gameObject().name(), "Level3");
  ExpectPlacedBelow(*second, *third);

  Clear();
  UntilPlaying(2);
  EXPECT_FALSE(firstObject) << "the level cleared two levels ago is gone";
  EXPECT_EQ(levels().beforeLevel(), second);
  EXPECT_EQ(levels().currentLevel(), third);
}

TEST_F(SeamlessTest, AFailureRebuildsTheLevelInPlaceAndKeepsTheNextOne) {
  // Moves on to the second level first, so that the failure happens in a level placed by stacking
  // and not at the starting position.
  Clear();
  UntilPlaying(1);
  LevelPrefab* played = levels().currentLevel();
  engine::Vector3 at = played->transform().position();
  // Taken before the failure, to show afterwards that the failed level was destroyed and another
  // object took its place.
  engine::Ref<engine::GameObject> playedObject(played->gameObject());
  LevelPrefab* next = levels().nextLevel();

  Fail();
  ASSERT_TRUE(ui().failedImage);
  ASSERT_TRUE(UntilAnotherLevelPlays());
  EXPECT_FALSE(playedObject);
  EXPECT_EQ(levels().pureLevelIndex(), 1);
  EXPECT_EQ(CurrentLevelName(), "Level2");
  EXPECT_EQ(levels().currentLevel()->transform().position(), at);
  // The same pointer as before the failure: since the rebuilt level stands where the old one
  // stood, the level below still fits and is not built again.
  EXPECT_EQ(levels().nextLevel(), next);
  EXPECT_TRUE(Logged("SetCurrentlevelPosition"));
}

}  // namespace
}  // namespace gametest

}  // namespace game
