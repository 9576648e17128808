/*
 * Plays the sample's Main over small levels written as JSON files into a temporary assets folder.
 * Main loads a level by name, the test ends it with ForceClear or Fail, and after a delay Main
 * puts the next level object in place. Main reports starts and ends to the CPI test kit, whose
 * attribution wrapper turns them into one-letter tokens. Tests read those letters as one string
 * and compare it with the level index kept by Main, by Preferences and by the kit.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "kit/analytics/AdKeysCpiTest.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/sample/Level.h"
#include "kit/cpi/sample/Main.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/AttributionSdk.h"
#include "support/HeadlessConfig.h"

namespace {
using namespace Vexlo::HyperCasual;
using CpiSample::Level;
using CpiSample::Main;
using engine::LogLevel;
using engine::Preferences;
using sdk::AttributionSdk;
using Names = std::vector<std::string>;

/// A level the test ends by hand.
class TestLevel : public Level {
 public:
  // Ends the level as lost. EndLevel is called from a subclass here, while wins go through
  // ForceClear.
  void Fail() { EndLevel(false); }
};
// The level files name their component by this string, so it must match the "type" written in the
// SampleApp constructor.
REGISTER_COMPONENT_AS(TestLevel, "CpiSampleTest.TestLevel")

/// Level reports show as tokens: S start, E end, L loop.
class ReportKeys : public AdKeys {
 public:
  Key AttributionLevelStartEventToken() const override { return std::string("S"); }
  Key AttributionLevelEndEventToken() const override { return std::string("E"); }
  Key AttributionLevelLoopEventToken() const override { return std::string("L"); }
};

/// The sample's Main over three one-object levels A, B, C in a temporary
/// assets folder, with a CPI test kit whose level reports show as tokens.
class SampleApp : public ::testing::Test {
 protected:
  SampleApp() {
    AttributionSdk::Reset();
    // The attribution SDK starts only with an app token.
    AdKeysCpiTest::SetSettingsOverride(AdKeysCpiTestSettings{"q7m2x9k4w1pz", "3f9a1c7e5b2d8046", "b41e6d0a9c3f2785"});
    std::filesystem::create_directories(assets.path() / "Levels");
    for (const char* name : {"A", "B", "C"}) {
      std::ofstream(assets.path() / "Levels" / (std::string(name) + ".json"))
          << R"({"name": ")" << name << R"(", "components": [{"type": "CpiSampleTest.TestLevel"}]})";
    }
    engine::EngineConfig config = testsupport::HeadlessConfigIn(data.path(), engine::LogLevel::Information);
    config.assetsDir = assets.path();
    engine = std::make_unique<engine::Engine>(config);

    auto& kitObject = scene().CreateGameObject("CpiKit");
    auto& wrapper = kitObject.AddComponent<AttributionWrapper>();
    kit = &kitObject.AddComponent<CpiTestKit>();
    kit->attributionWrapper = engine::Ref<AttributionWrapper>(&wrapper);
    kit->EnsureStarted();
    // Swapped in only after the start, because the start needs the app token from the override and
    // ReportKeys defines none.
    wrapper.adKeys = std::make_unique<ReportKeys>();
  }
  ~SampleApp() override {
    // The engine goes first, so that its components are gone before the static SDK state and keys
    // they use are reset. The kit and main pointers belong to the scene and dangle from here on.
    engine.reset();
    AttributionSdk::Reset();
    AdKeysCpiTest::SetSettingsOverride(std::nullopt);
  }
  engine::Scene& scene() { return engine->scene(); }

  // Main takes its first level on the first frame, not when it is added. The fields set here, and
  // a level index stored before that frame, therefore still count.
  Main& MakeMain(Names levelNames = {"Levels/A", "Levels/B", "Levels/C"}) {
    main = &scene().CreateGameObject("Main").AddComponent<Main>();
    main->levelNames = std::move(levelNames);
    main->cpiTestKit = engine::Ref<CpiTestKit>(kit);
    return *main;
  }
  // Null while no level is playing, so tests call it only after a frame or UntilNextLevel has
  // produced a level.
  TestLevel* Current() const { return dynamic_cast<TestLevel*>(main->level.Get()); }
  std::string CurrentName() const { return Current() ? Current()->name() : "(none)"; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  /// Frames until another level object is playing; false after 10 seconds.
  bool UntilNextLevel() {
    const Level* before = main->level.Get();
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      // The old level may vanish some frames before the new one appears, so an empty reference
      // does not count as a change.
      if (main->level.Get() && main->level.Get() != before) return true;
    }
    return false;
  }
  std::string Reports() {
    std::string out;
    for (auto& token : AttributionSdk::TrackedTokens()) out += token;
    return out;
  }

  kittest::TempDir assets, data;
  kittest::LogCapture log;
  std::unique_ptr<engine::Engine> engine;
  CpiTestKit* kit = nullptr;
  Main* main = nullptr;
};

TEST_F(SampleApp, OnlyTheFirstClearOfTheLastLevelIsAJustLoopedEnd) {
  MakeMain();
  Frames(1);
  Names played{CurrentName()};
  for (int clear = 0; clear < 4; ++clear) {
    Current()->ForceClear();
    ASSERT_TRUE(UntilNextLevel()) << "after clear " << clear;
    played.push_back(CurrentName());
  }
  // The index keeps growing while the names repeat: index 3 is A again, and index 4 is B because 4
  // % 3 = 1.
  EXPECT_EQ(played, (Names{"A", "B", "C", "A", "B"}));
  // One group per level played. The L follows the end of C, the last of the three names. The final
  // S is the fifth level, started but not ended.
  EXPECT_EQ(Reports(), "SE" "SE" "SEL" "SE" "S");
  EXPECT_EQ(main->levelIndex, 4);
  EXPECT_EQ(Preferences::GetInt(Main::levelIndexKey), 4);
  EXPECT_EQ(kit->saveData->levelIndex, 4);
  EXPECT_EQ(scene().FindObjectsOfType<Level>(true).size(), 1u) << "each old level is destroyed";
}

TEST_F(SampleApp, TheNextLevelComesAfterTheResultDelay) {
  MakeMain();
  Frames(1);
  Current()->ForceClear();
  Frames(2);
  EXPECT_EQ(Reports(), "SE");
  // Three seconds of scaled time: a little under 180 frames of 1/60 s after the end.
  Frames(170);
  // 172 frames after the clear are about 2.87 s, so A is still there. The next 20 frames pass the
  // three seconds and bring B.
  EXPECT_EQ(CurrentName(), "A");
  Frames(20);
  EXPECT_EQ(CurrentName(), "B");
}

TEST_F(SampleApp, AFailedLevelIsPlayedAgainWithoutALevelEnd) {
  MakeMain();
  Frames(1);
  Current()->ForceClear();
  ASSERT_TRUE(UntilNextLevel());
  const Level* failed = Current();
  Current()->Fail();
  ASSERT_TRUE(UntilNextLevel());
  EXPECT_NE(Current(), failed) << "a fresh copy of the level";
  EXPECT_EQ(CurrentName(), "B");
  EXPECT_EQ(main->levelIndex, 1);
  // A gives S and E, then B gives S twice, once for each try. The kit counts level ends only, so
  // its index stays at 1 as well.
  EXPECT_EQ(Reports(), "SE" "S" "S");
  EXPECT_EQ(kit->saveData->levelIndex, 1);
}

TEST_F(SampleApp, StartsAtTheStoredLevelAndMovesOnRequest) {
  Preferences::SetInt(Main::levelIndexKey, 2);
  MakeMain();
  Frames(1);
  EXPECT_EQ(CurrentName(), "C");

  // A jump back past the first level still names a level.
  main->levelMoveRequest = -3;
  ASSERT_TRUE(UntilNextLevel());
  // The request is relative: 2 - 3 = -1. The index is stored unwrapped and only the choice of name
  // wraps, so -1 picks the last name, C. A plain % in C++ would leave -1, which is no valid
  // position in the list.
  EXPECT_EQ(main->levelIndex, -1);
  EXPECT_EQ(Preferences::GetInt(Main::levelIndexKey), -1);
  EXPECT_EQ(CurrentName(), "C");
  // The request is cleared once it is carried out, or Main would move again.
  EXPECT_FALSE(main->levelMoveRequest);
  EXPECT_EQ(Reports(), "SS") << "a move is no level end";
}

TEST_F(SampleApp, ALevelPlacedUnderMainIsUsedInsteadOfTheResource) {
  Main& m = MakeMain();
  auto& placed = scene().CreateGameObject("Placed", &m.gameObject());
  placed.AddComponent<TestLevel>();
  Frames(1);
  EXPECT_EQ(CurrentName(), "Placed");
  EXPECT_EQ(log.Count("シーンに置いてあるレベルを使います。Resourcesからロードしません。", LogLevel::Warning), 1);
  Current()->ForceClear();
  ASSERT_TRUE(UntilNextLevel());
  // The placed level stood in for index 0, so clearing it leads to index 1, which is B.
  EXPECT_EQ(CurrentName(), "B") << "once gone, levels come from the resources";
}

TEST_F(SampleApp, AMissingLevelIsReportedOnceAndNothingIsPlayed) {
  MakeMain({"Levels/A", "Levels/Nope"});
  main->levelIndex = 0;
  Frames(1);
  Current()->ForceClear();
  // Well past the 180 frames of the result delay, so a report repeated on each later frame would
  // show up in the count.
  Frames(400);
  EXPECT_EQ(main->level.Get(), nullptr);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 1);
  EXPECT_TRUE(log.AnyContaining("レベルがないよ!! ファイル名=Levels/Nope", LogLevel::Exception));
}

TEST_F(SampleApp, NoLevelNamesIsAClearErrorNotACrash) {
  MakeMain({});
  Frames(3);
  // Three frames with one logged exception show that the error is not raised again on every frame.
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 1);
  EXPECT_TRUE(log.AnyContaining("levelNames is empty", LogLevel::Exception));
}

}  // namespace
