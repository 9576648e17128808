/*
 * Plays the upgrade shop through the running game: a level table is started, the pointer is
 * pressed and released on screen, and the outcome is read from the UI, the live record and the
 * stored progress. The fixture brings the game to the pause before play, where the shop is open,
 * and can add tables with prices of a test's own. Such assets must be added before the start that
 * uses them. Tests of persistence go through Restart, which separates what was stored from what
 * was only in memory.
 */
#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"
#include "game/content/FartDieBehavior.h"
#include "game/player/PlayerParametersController.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// Strengthen mode: money, the upgrade shop and the tap that starts play.
class ShopTest : public GameTest {
 protected:
  // The table must be one of strengthen mode, as other levels go on to play without waiting in the
  // pause. A failed assertion here leaves only this helper, not the test that called it.
  void StartInPause(Run run) {
    Start(run);
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
    Frames(2);
  }
  /// On a table of its own, so the prices and money the tests expect are
  /// the default asset's, whatever the shipped tables' economy is.
  void StartInPause(const std::string& table = "") {
    // A named table is taken as it is; only the empty name adds and uses DefaultShop.
    Run run;
    run.levelTable = table;
    if (table.empty()) {
      AddAsset("LevelTables/DefaultShop.json", R"({"levelsName": ["Tutorial/Level1", "Tutorial/Level2"],
        "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
        "isStrengthenFart": true, "controlType": 1, "outGameStates": "OutGameStates/Default"})");
      run.levelTable = "DefaultShop";
    }
    StartInPause(run);
  }
  /// A press and release on the element, as a finger does it.
  void Tap(engine::Component& element) {
    // The frame between press and release lets the game see the pointer down; the one after the
    // release lets it see the pointer up before the test reads any result.
    Press(ScreenCentre(element));
    Frames(1);
    Release();
    Frames(1);
  }
  // The buttons are fetched on each call, so a test that restarts the game does not go on using a
  // reference from before. The game must have been started first.
  static engine::Button& Force() { return *ui().fartForceButton; }
  static engine::Button& Speed() { return *ui().fartIntervalButton; }
  static engine::Button& Range() { return *ui().fartRangeButton; }
  // An unset reference gives a text that no test expects, so the comparison fails with a readable
  // message instead of dereferencing nothing.
  static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : "<none>"; }
  // An element also counts as hidden when one of its parents is inactive.
  static bool Visible(engine::Component& c) { return c.gameObject().activeInHierarchy(); }

  /// A strengthen-mode table on the tutorial levels with upgrade table `shop`.
  void AddShop(const std::string& name, const std::string& outGameStates) {
    // Both assets get the same name, which is then the one to pass to StartInPause. It is pasted
    // into the JSON unescaped, so it must not contain quotes or backslashes.
    AddAsset("OutGameStates/" + name + ".json", outGameStates);
    AddAsset("LevelTables/" + name + ".json", R"({"levelsName": ["Tutorial/Level1", "Tutorial/Level2"],
      "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
      "isStrengthenFart": true, "controlType": 1, "outGameStates": "OutGameStates/)" + name + R"("})");
  }
};

// The rival whose knock-out wins the level: play ends in that step, before
// anyone could reach the coin it throws, so the coin pays as it shows and
// the result counts it.
TEST_F(ShopTest, TheKnockOutThatWinsTheLevelPaysItsCoin) {
  AddAsset("Levels/Test/LoneRival.json", R"({"template": "Levels/LevelBase", "name": "LoneRival", "set": {
    "Respawn": {"position": {"x": -3, "y": 0.05, "z": 0}}, "Player": {"position": {"x": -3, "y": 0.05, "z": 0}},
    "Clear": {"children": [{"template": "LevelObjects/Rival", "name": "Rival", "position": {"x": 2, "y": 0.05, "z": 0},
      "set": {".": {"FartCPUMover": {"startDelayDuration": 600}}}}]}}})");
  // Money starts at 0 and the one reward entry is 140, so a final balance of 140 can only be the
  // coin, paid once. The prices of 9000 keep the upgrades out of reach.
  AddAsset("OutGameStates/LoneRival.json", R"({"defaultMoney": 0, "levelAndCoins": [{"count": 1, "value": 140}],
    "parameterLevelAndParametersList": [{"addForceValue": 1, "forceSpend": 9000, "addSpeedValue": 0, "speedSpend": 9000,
      "addRangeValue": 0, "addSizeValue": {"x": 0, "y": 0}, "rangeSpend": 9000}]})");
  AddAsset("LevelTables/LoneRival.json", R"({"levelsName": ["Test/LoneRival"],
    "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
    "isStrengthenFart": true, "controlType": 1, "outGameStates": "OutGameStates/LoneRival"})");
  Run run;
  run.levelTable = "LoneRival";
  StartInPause(run);
  // Two frames are needed: the first accepts the pointer going down, the second starts play.
  Press({540, 1100});
  Frames(2);
  Release();
  ASSERT_EQ(gm().gameState(), State::Playing);
  Frames(30);
  FartDieBehavior* rival = levels().currentLevel()->GetComponentInChildren<FartDieBehavior>();
  ASSERT_NE(rival, nullptr);
  // The knock-out is triggered directly, so the outcome does not depend on steering the character
  // to the rival.
  rival->DoFartBehavior(player().transform().position());
  ASSERT_GT(RunUntil([] { return gm().gameState() == State::Complete; }, 120), 0) << "the knock-out did not win";
  ASSERT_GT(RunUntil([] { return ui().rewardText && ui().rewardText->gameObject().activeInHierarchy(); }, 60 * 10), 0)
      << "the result shows no reward";
  EXPECT_EQ(ui().rewardText->text, "+140 $");
  EXPECT_EQ(gm().SaveData().money, 140);
  // A result of 0 from find means that the text begins with the amount.
  EXPECT_EQ(TextOf(ui().moneyText).find("140"), 0u) << TextOf(ui().moneyText);
}

TEST_F(ShopTest, ATapOnAnUpgradeButtonDoesNotStartPlayATapElsewhereDoes) {
  StartInPause();
  EXPECT_EQ(input().inputType(), InputType::Pausing);
  Frames(60);
  EXPECT_EQ(gm().gameState(), State::Pause) << "strengthen mode waits for the tap";
  ASSERT_TRUE(Visible(Force()));
  ASSERT_TRUE(Visible(*ui().tapToStartRect));

  Press(ScreenCentre(Force()));
  Frames(1);
  // The click is already logged while the pointer is still down, so the button acts on the press
  // and not on the release.
  EXPECT_TRUE(Logged("Button clicked: ForceButton"));
  EXPECT_EQ(input().inputType(), InputType::Pausing);
  Release();
  Frames(3);
  EXPECT_EQ(gm().gameState(), State::Pause);
  EXPECT_EQ(input().inputType(), InputType::Pausing);

  // Away from the buttons: accepted as the pointer going down, and play starts in the next frame.
  Press({540, 1100});
  Frames(1);
  EXPECT_TRUE(Logged("InputProviderWaitPausing"));
  EXPECT_EQ(input().inputType(), InputType::MouseDown);
  EXPECT_EQ(gm().gameState(), State::Pause);
  Frames(1);
  EXPECT_EQ(gm().gameState(), State::Playing);
  EXPECT_EQ(input().inputType(), InputType::MouseHold) << "the starting tap goes on as an ordinary hold";
  EXPECT_FALSE(Visible(Force()));
  EXPECT_FALSE(Visible(Speed()));
  EXPECT_FALSE(Visible(Range()));
  EXPECT_FALSE(Visible(*ui().tapToStartRect));
  Release();

  // The shop is back in the next level's pause.
  auto flags = HandDrivenFlags(1, 1);
  // The level is won by setting a flag instead of flying to the goal. The wait that follows spans
  // the result and the level change, and its check for index 1 makes sure the pause found belongs
  // to the second level.
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause && levels().pureLevelIndex() == 1; },
                     600),
            0);
  Frames(1);
  EXPECT_TRUE(Visible(Force()));
  EXPECT_EQ(input().inputType(), InputType::Pausing);
}

TEST_F(ShopTest, FreshInstallIsToppedUpToTheDefaultMoneyAndStoresIt) {
  StartInPause();
  EXPECT_EQ(gm().SaveData().money, 1000);
  EXPECT_EQ(TextOf(ui().moneyText), "1000 $");
  // The top-up is written to storage at once, without any purchase or finished level.
  auto stored = StoredProgress();
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["money"], 1000);
  EXPECT_EQ(TextOf(ui().fartForceSpendText), "-200$");
  EXPECT_EQ(TextOf(ui().fartForceLevel), "Lv.0");
  EXPECT_TRUE(Force().interactable);
  EXPECT_TRUE(Speed().interactable);
  EXPECT_TRUE(Range().interactable);
}

TEST_F(ShopTest, TheTopUpNeverLowersMoneyAndPaymentsStopAtZero) {
  StartInPause();
  // 1500 is above the default of 1000, so the next start must leave it alone; a start that simply
  // set the default would show 1000.
  gm().SaveMoney(1500);
  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  EXPECT_EQ(gm().SaveData().money, 1500);
  EXPECT_EQ(TextOf(ui().moneyText), "1500 $");

  // 1500 - 5000 would be -3500; the balance is held at 0 in the record, on screen and in storage.
  ui().AddMoney(-5000);
  EXPECT_EQ(gm().SaveData().money, 0);
  EXPECT_EQ(TextOf(ui().moneyText), "0 $");
  EXPECT_EQ(StoredProgress()["money"], 0);
}

TEST_F(ShopTest, OutsideStrengthenModeThereIsNoShopNoMoneyAndNoStoredParameters) {
  Start();
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Playing; }), 0);
  EXPECT_EQ(gm().SaveData().money, 0);
  EXPECT_FALSE(Visible(Force()));
  EXPECT_FALSE(Visible(*ui().moneyTransform));
  EXPECT_FALSE(Visible(*ui().tapToStartRect));
  auto stored = StoredProgress();
  ASSERT_TRUE(stored.is_object()) << "the first load stores the level index";
  // Indexing a JSON object that is not const yields null for a missing key too, so this accepts
  // both an absent member and one stored as null.
  EXPECT_TRUE(stored["playerParameter"].is_null());
}

TEST_F(ShopTest, AnEmptyUpgradeTableDisablesEveryButton) {
  AddShop("NoUpgrades", R"({"defaultMoney": 1000, "levelAndCoins": [{"count": 0, "value": 10}],
                           "parameterLevelAndParametersList": []})");
  StartInPause("NoUpgrades");
  EXPECT_FALSE(Force().interactable);
  EXPECT_FALSE(Speed().interactable);
  EXPECT_FALSE(Range().interactable);
  // With no entry there is no price to charge, so the tap must change neither money nor level.
  Tap(Force());
  EXPECT_EQ(gm().SaveData().money, 1000);
  EXPECT_EQ(gm().SaveData().fartforceLevel, 0);
}

TEST_F(ShopTest, AnUpgradeAtTheTablesLastLevelShowsTheLastPriceAndCannotBeBought) {
  StartInPause();
  gm().SaveData().fartforceLevel = 5;  // the default table has five levels
  // Storing the money comes after setting the level, so that the level is stored with it and
  // survives the restart.
  gm().SaveMoney(5000);
  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  Frames(1);
  // 5000 would cover the price of 1200, so it is the level and not the money that disables the
  // button. Level 5 is past the last index, 4, and the price shown is that of entry 4.
  EXPECT_FALSE(Force().interactable);
  EXPECT_EQ(TextOf(ui().fartForceSpendText), "-1200$");
  EXPECT_EQ(TextOf(ui().fartForceLevel), "Lv.5");
  EXPECT_TRUE(Speed().interactable);
  EXPECT_EQ(TextOf(ui().fartIntervalSpendText), "-200$");

  Tap(Force());
  EXPECT_EQ(gm().SaveData().fartforceLevel, 5);
  EXPECT_EQ(gm().SaveData().money, 5000);
}

TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNothingAndDisablesWhatCostsMoney) {
  // The second entry keeps level 1 inside the table, so after the purchase the force button can be
  // disabled only for want of money.
  AddShop("Tight", R"({"defaultMoney": 200, "levelAndCoins": [{"count": 0, "value": 10}],
    "parameterLevelAndParametersList": [
      {"addForceValue": 10, "forceSpend": 200, "addSpeedValue": 0.05, "speedSpend": 0, "addRangeValue": 1,
       "addSizeValue": {"x": 0.1, "y": 0.1}, "rangeSpend": 150},
      {"addForceValue": 10, "forceSpend": 300, "addSpeedValue": 0.05, "speedSpend": 0, "addRangeValue": 1,
       "addSizeValue": {"x": 0.1, "y": 0.1}, "rangeSpend": 150}]})");
  StartInPause("Tight");
  ASSERT_EQ(gm().SaveData().money, 200);
  EXPECT_TRUE(Force().interactable);
  EXPECT_TRUE(Range().interactable);

  // 200 - 200 leaves 0: the next force price of 300 and the range price of 150 are out of reach,
  // while the speed price of 0 is not.
  Tap(Force());
  EXPECT_EQ(gm().SaveData().money, 0);
  EXPECT_EQ(gm().SaveData().fartforceLevel, 1);
  EXPECT_EQ(TextOf(ui().fartForceSpendText), "-300$");
  EXPECT_EQ(TextOf(ui().fartForceLevel), "Lv.1");
  EXPECT_EQ(TextOf(ui().moneyText), "0 $");
  EXPECT_FALSE(Force().interactable);
  EXPECT_FALSE(Range().interactable);
  EXPECT_TRUE(Speed().interactable) << "an upgrade priced 0 stays affordable";
}

TEST_F(ShopTest, TheStoredRecordKeepsItsMemberNamesLetterForLetter) {
  StartInPause();
  Tap(Force());
  ASSERT_EQ(gm().SaveData().fartforceLevel, 1);

  // The record is JSON within JSON: the member userData is a string that holds the game's own
  // record, hence the two parses.
  std::string kitRecord = engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData", "");
  auto userData = nlohmann::json::parse(kitRecord)["userData"].get<std::string>();
  // The ordered type keeps the keys as they were stored; the plain one would sort them, and the
  // comparison below checks the order too.
  auto stored = nlohmann::ordered_json::parse(userData);
  std::vector<std::string> names;
  for (auto& [key, value] : stored.items()) names.push_back(key);
  EXPECT_EQ(names, (std::vector<std::string>{"levelIndex", "money", "fartforceLevel", "fartIntervalLevel",
                                             "fartRangeLevel", "playerParameter"}));
  EXPECT_EQ(stored["fartforceLevel"], 1);
  // The default 1000 less the first force price of 200.
  EXPECT_EQ(stored["money"], 800);

  std::vector<std::string> parameterNames;
  for (auto& [key, value] : stored["playerParameter"].items()) parameterNames.push_back(key);
  EXPECT_EQ(parameterNames,
            (std::vector<std::string>{"addYForcePermanent", "addYForce", "fartForce", "fartForceVector", "fartDuration",
                                      "stopAddForceDuration", "fartStartSpeed", "fartSize", "pinWeight", "muscleWeight",
                                      "mass", "drag"}));
  EXPECT_EQ(stored["playerParameter"]["fartForceVector"].size(), 3u);
  EXPECT_TRUE(stored["playerParameter"]["fartSize"].contains("y"));
}

TEST_F(ShopTest, AnUpgradeBoughtBeforeTheFirstTapIsStillThereAfterARestart) {
  StartInPause();
  // Copied before the purchase, since the upgrade changes the character's parameters in place of
  // the base value.
  float baseForce = player().NormalParameters()->fartForce;
  ASSERT_TRUE(Force().interactable);

  // The POWER button, tapped while the game waits for the tap that starts play.
  Tap(Force());
  EXPECT_EQ(gm().gameState(), State::Pause);
  EXPECT_EQ(gm().SaveData().fartforceLevel, 1);
  EXPECT_EQ(gm().SaveData().money, 800);
  EXPECT_EQ(TextOf(ui().fartForceLevel), "Lv.1");
  EXPECT_EQ(TextOf(ui().fartForceSpendText), "-350$");
  EXPECT_FLOAT_EQ(player().NormalParameters()->fartForce, baseForce + 30) << "the upgrade reaches the character at once";

  Press({540, 1100});
  Frames(2);
  Release();
  ASSERT_EQ(gm().gameState(), State::Playing);
  Frames(30);

  Restart();
  // Read before any further frames run: the record still holds 1000 - 200 = 800 here, and the
  // start that follows raises it to 1000.
  auto stored = StoredProgress();
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["fartforceLevel"], 1);
  EXPECT_EQ(stored["fartIntervalLevel"], 0);
  EXPECT_EQ(stored["money"], 800);
  EXPECT_FLOAT_EQ(stored["playerParameter"]["fartForce"].get<float>(), baseForce + 30);

  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  Frames(1);
  EXPECT_EQ(TextOf(ui().fartForceLevel), "Lv.1");
  // Every start tops money up to the default again.
  EXPECT_EQ(TextOf(ui().moneyText), "1000 $");
  // One step of 30 and not two: loading the stored parameters must not add the upgrade a second
  // time.
  EXPECT_FLOAT_EQ(player().NormalParameters()->fartForce, baseForce + 30);
}

}  // namespace
}  // namespace gametest

}  // namespace game
