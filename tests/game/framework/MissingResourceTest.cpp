#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

class MissingResourceTest : public GameTest {
 protected:
  /// A shipped asset's text, changed by `edit`.
  static std::string ShippedText(const std::string& path) {
    std::ifstream in(engine::Resources::Root() / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
    return text.replace(at, from.size(), to);
  }
  void Next() {
    Stop();
    lines.clear();
    transitions.clear();
    ResetAssets();
  }
};

// Each shipped file taken away in turn: the game names it in an error line and
// a level still plays.
TEST_F(MissingResourceTest, AMissingFileIsNamedAndALevelStillPlays) {
  struct Case {
    const char* removed;
    const char* logged;
  };
  for (const Case& c : {
           Case{"PlayerParameters/22.json", "no player parameters at \"PlayerParameters/22\" either"},
           Case{"Fonts/Default.json", "no font asset Fonts/Default.json"},
           Case{"Fonts/Bold.json", "no font asset Fonts/Bold.json; using Default"},
           Case{"UI/Coin.png", "no sprite image \"UI/Coin\""},
           Case{"Animations/Default.json", "animation clip Animations/Default could not be loaded"},
           Case{"Palettes/Meadow.json", "no palette \"Palettes/Meadow\""},
           Case{"Effects/Confetti.json", "missing template \"Effects/Confetti\""},
           Case{"Stages/Stage.json", "missing template \"Stages/Stage\""},
           Case{"Vexlo/buildVersion.txt", "no build number at Vexlo/buildVersion"},
       }) {
    SCOPED_TRACE(c.removed);
    RemoveAsset(c.removed);
    StartPlaying();
    // The build number is read when the kit's start routine ends, a little after play begins.
    EXPECT_GT(RunUntil([&] { return Logged(c.logged); }, 600), -1) << "not logged: " << c.logged;
    EXPECT_TRUE(Exceptions().empty()) << Exceptions().front();
    Next();
  }
}

// Without its parameter sets the character still has the shipped propulsion, not zeros that leave it lying still.
TEST_F(MissingResourceTest, WithoutAnyParameterSetThePlayerGetsTheShippedDefaults) {
  auto shipped = engine::Resources::LoadData<PlayerParameterScriptable>(LevelManager::kDefaultParameters);
  ASSERT_TRUE(shipped);
  RemoveAsset("PlayerParameters/22.json");
  StartPlaying();
  ASSERT_TRUE(player().NormalParameters());
  engine::Json used, expected;
  engine::WriteValue(used, *player().NormalParameters());
  engine::WriteValue(expected, shipped->parameters);
  EXPECT_EQ(used, expected);
}

// Without a character, a control scheme or the level base no level can be
// played: a whole round of the table is passed over, then the load error
// covers the game instead of a level that waits for ever.
TEST_F(MissingResourceTest, WhenNoLevelCanBePlayedTheLoadErrorIsShown) {
  struct Case {
    const char* removed;
    const char* logged;
  };
  for (auto [removed, logged] : {
           Case{"Characters/Player.json", "missing template \"Characters/Player\""},
           Case{"Levels/LevelBase.json", "missing template \"Levels/LevelBase\""},
           Case{"PlayerControls/PlayerControl19a.json", "PlayerControls/PlayerControl19a: missing template"},
       }) {
    SCOPED_TRACE(removed);
    RemoveAsset(removed);
    Start();
    ASSERT_GT(RunUntil([] { return ui().isShowingLoadError(); }, 1200), 0) << "the load error never came";
    EXPECT_TRUE(Logged(logged));
    EXPECT_TRUE(Logged("nor can any other level of the table; showing the load error"));
    EXPECT_TRUE(levels().gaveUp());
    int moves = CountLogged("moving on to the next level");
    EXPECT_EQ(moves + 1, static_cast<int>(levels().levelsName().size())) << "each level tried once";
    EXPECT_EQ(levels().pureLevelIndex(), 0) << "the place reached is kept for a mended install";
    auto stored = StoredProgress();
    EXPECT_TRUE(stored.is_null() || stored["levelIndex"] == 0) << stored.dump();
    Frames(120);
    EXPECT_EQ(CountLogged("moving on to the next level"), moves) << "nothing is tried again on its own";
    EXPECT_TRUE(Exceptions().empty()) << Exceptions().front();
    Next();
  }
}

// A level whose own character is missing gets the default one, and plays.
TEST_F(MissingResourceTest, ALevelWhoseCharacterIsMissingGetsTheDefaultOne) {
  AddAsset("Levels/Broken/Ghost.json",
           Replaced(ShippedText("Levels/LevelBase.json"), "\"Characters/Player\"", "\"Characters/Ghost\""));
  AddAsset("LevelTables/Ghost.json", R"({"levelsName": ["Broken/Ghost"], "controlType": 1})");
  Run run;
  run.levelTable = "Ghost";
  StartPlaying(run);
  EXPECT_TRUE(Logged("missing template \"Characters/Ghost\""));
  EXPECT_TRUE(Logged("level Level: no player character was built; using the default \"Characters/Player\""));
  EXPECT_EQ(player().gameObject().name(), "Player");
}

// A level that cannot be played is passed over without a level end or an ad; the next one plays.
TEST_F(MissingResourceTest, AnUnplayableLevelIsPassedOverAndTheNextPlays) {
  AddAsset("Levels/Broken/NoBase.json", R"({"template": "Levels/NoSuchBase", "name": "NoBase"})");
  AddAsset("LevelTables/Skip.json", R"({"levelsName": ["Broken/NoBase", "Tutorial/Level1"], "controlType": 1})");
  Run run;
  run.levelTable = "Skip";
  StartPlaying(run);
  EXPECT_EQ(CurrentLevelName(), "Level1");
  EXPECT_TRUE(Logged("level Broken/NoBase cannot be played; moving on to the next level"));
  EXPECT_FALSE(levels().gaveUp());
  EXPECT_FALSE(ui().isShowingLoadError());
  EXPECT_EQ(levels().pureLevelIndex(), 1);
}

// A shop table whose price list is missing takes the default one.
TEST_F(MissingResourceTest, AMissingPriceListFallsBackToTheDefaultOne) {
  RemoveAsset("OutGameStates/Campaign.json");
  Run run;
  run.levelTable = "32c";
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_TRUE(Logged("no prices and coin table at \"OutGameStates/Campaign\"; using \"OutGameStates/Default\""));
  EXPECT_TRUE(gm().outGameStates());
}

}  // namespace
}  // namespace gametest

}  // namespace game
