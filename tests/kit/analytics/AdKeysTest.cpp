/*
 * Checks where ad and attribution keys come from: the registered key class, its settings resource,
 * or a settings file loaded in its place. Instantiate picks from a shared registry, and the
 * settings override is shared state too, so tests that change either put it back. An absent key
 * and an empty one are different results, and both are checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "kit/analytics/AdKeysCpiTest.h"
#include "kit/data/KitTestSupport.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;

TEST(AdKeys, TheCpiTestKeysComeFromTheirSettingsResource) {
  kittest::LogCapture log;
  auto keys = AdKeys::Instantiate();
  ASSERT_TRUE(dynamic_cast<AdKeysCpiTest*>(keys.get()));
  // value() throws on an absent key, which fails the test, and regex_match must cover the whole
  // string, so extra characters fail as well.
  EXPECT_TRUE(std::regex_match(keys->AttributionAppToken().value(), std::regex("[a-z0-9]{12}")));
  EXPECT_TRUE(std::regex_match(keys->InterstitialAdUnitId().value(), std::regex("[0-9a-f]{16}")));
  EXPECT_TRUE(std::regex_match(keys->BannerAdUnitId().value(), std::regex("[0-9a-f]{16}")));
  // These keys are present but empty, whereas the session start token further down is absent
  // altogether.
  EXPECT_EQ(keys->RewardedAdUnitId(), "");
  EXPECT_EQ(keys->AttributionEngagementEventToken(), "");
  EXPECT_EQ(keys->AttributionLevelStartEventToken(), "");
  EXPECT_EQ(keys->AttributionLevelEndEventToken(), "");
  EXPECT_EQ(keys->AttributionLevelLoopEventToken(), "");
  EXPECT_FALSE(keys->AttributionSessionStartEventToken());
  EXPECT_EQ(log.CountAt(LogLevel::Warning) + log.CountAt(LogLevel::Error), 0);
}

TEST(AdKeys, WithoutAKeyClassEverythingIsOff) {
  kittest::LogCapture log;
  auto& registered = AdKeys::Registered();
  // Registered() hands out the live list, so a copy is kept and put back right after Instantiate,
  // before the checks, for the tests that follow.
  auto saved = registered;
  registered.clear();
  auto keys = AdKeys::Instantiate();
  registered = saved;
  EXPECT_EQ(log.Count("AdKeys の派生クラスが見当たりません。", LogLevel::Error), 1);
  // Even with no class registered, Instantiate returns a usable object whose keys are absent.
  EXPECT_FALSE(keys->AttributionAppToken());
  EXPECT_FALSE(keys->InterstitialAdUnitId());
  EXPECT_FALSE(keys->AttributionSessionStartEventToken());
}

}  // namespace

namespace {
using namespace Vexlo::HyperCasual;

TEST(AdKeys, ADeploymentFileReplacesTheResourceValues) {
  kittest::TempDir dir;
  kittest::LogCapture log;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(dir.path() / "keys.json")
      << R"({"AttributionAppToken":"abcdefabcdef","InterstitialAdUnitId":"0123456789abcdef","BannerAdUnitId":"fedcba9876543210"})";
  std::ofstream(dir.path() / "broken.json") << "{nope";
  ASSERT_TRUE(AdKeysCpiTest::LoadSettingsOverride(dir.path() / "keys.json"));
  // Failed loads must leave the earlier override in place: the keys built after them still show
  // the values of keys.json.
  EXPECT_FALSE(AdKeysCpiTest::LoadSettingsOverride(dir.path() / "broken.json"));
  EXPECT_FALSE(AdKeysCpiTest::LoadSettingsOverride(dir.path() / "missing.json"));
  AdKeysCpiTest keys;
  // The override is cleared before the values are read, so the keys must have taken them at
  // construction.
  AdKeysCpiTest::SetSettingsOverride(std::nullopt);
  EXPECT_EQ(keys.AttributionAppToken(), "abcdefabcdef");
  EXPECT_EQ(keys.InterstitialAdUnitId(), "0123456789abcdef");
  EXPECT_EQ(keys.BannerAdUnitId(), "fedcba9876543210");
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 2);
}

}  // namespace
