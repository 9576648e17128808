/*
 * Drives the simulated ad network frame by frame and checks which events it raises and when. Sdk
 * adds it to the engine and initialises it, Record then subscribes handlers that append short
 * texts to events, and a test loads, runs frames, shows and compares that list. Handlers must be
 * attached before the frames in which their events fall due. Time is counted in frames of 1/60
 * second, so 61 frames just outlast the default load latency. The last part checks that a
 * malformed or absent settings file is refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kit/sdk/AdMediationSdk.h"
#include "kit/system/DeviceStatus.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

class AdMediationSdkTest : public testsupport::EngineTest {
 protected:
  void TearDown() override {
    // The reachability set by LoadTable is not part of the engine, so it must be put back here or
    // later tests could run offline.
    DeviceStatus::Reset();
    EngineTest::TearDown();
  }
  AdMediationSdk& Sdk(AdSimulationSettings s = {}) {
    // Overrides whatever the caller set, so that the single frame below completes initialisation;
    // the test of the delay itself adds the system on its own.
    s.initializeSeconds = 0;
    sdk_ = &engine().AddSystem<AdMediationSdk>(s, true);
    sdk_->InitializeSdk();
    Frames(1);
    return *sdk_;
  }
  void Record(AdMediationSdk& sdk) {
    // The generic lambda accepts whatever arguments follow the ad unit, so one maker serves events
    // with different signatures.
    auto note = [this](std::string what) { return [this, what](const std::string&, auto&&...) { events.push_back(what); }; };
    sdk.Interstitial.OnAdLoadedEvent.Add(note("loaded"));
    sdk.Interstitial.OnAdLoadFailedEvent.Add([this](const std::string&, const AdErrorInfo& e) {
      events.push_back("load failed " + std::to_string(e.code));
    });
    sdk.Interstitial.OnAdDisplayedEvent.Add(note("displayed"));
    sdk.Interstitial.OnAdDisplayFailedEvent.Add(note("display failed"));
    sdk.Interstitial.OnAdHiddenEvent.Add(note("hidden"));
    sdk.Interstitial.OnAdClickedEvent.Add(note("clicked"));
    sdk.Interstitial.OnAdRevenuePaidEvent.Add([this](const std::string&, const AdInfo& info) {
      // to_string writes six decimals, so 0.02 gives 0.020000 and the first four characters are
      // 0.02.
      events.push_back("revenue " + std::to_string(info.revenue).substr(0, 4));
    });
    sdk.Rewarded.OnAdReceivedRewardEvent.Add(note("reward"));
    sdk.Rewarded.OnAdHiddenEvent.Add(note("rewarded hidden"));
  }
  std::vector<std::string> events;
  AdMediationSdk* sdk_ = nullptr;
};

TEST_F(AdMediationSdkTest, InitialisesAfterItsDelayAndReportsTheCountry) {
  AdSimulationSettings s;
  s.initializeSeconds = 0.5f;
  s.countryCode = "jp";
  auto& sdk = engine().AddSystem<AdMediationSdk>(s, true);
  sdk.InitializeSdk();
  Frames(29);
  EXPECT_FALSE(sdk.IsInitialized());
  Frames(2);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(sdk.GetSdkConfiguration().countryCode, "jp");
}

TEST_F(AdMediationSdkTest, LoadAnswersAfterTheLatencyAndNotInsideTheCall) {
  auto& sdk = Sdk();
  Record(sdk);
  sdk.LoadInterstitial("inter");
  EXPECT_TRUE(events.empty());
  Frames(59);
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  Frames(2);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
  EXPECT_FALSE(sdk.IsRewardedAdReady("inter")) << "readiness is per format";
}

struct LoadCase {
  const char* name;
  float fillRate;
  int failLoads;
  bool online;
  std::vector<std::string> events;
};
class LoadTable : public AdMediationSdkTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, ThreeLoadsInARow) {
  const LoadCase& c = GetParam();
  AdSimulationSettings s;
  s.fillRate = c.fillRate;
  s.failLoads = c.failLoads;
  s.loadLatencySeconds = 0.1f;
  auto& sdk = Sdk(s);
  Record(sdk);
  DeviceStatus::SetNetworkReachable(c.online);
  for (int i = 0; i < 3; ++i) {
    sdk.LoadInterstitial("inter");
    Frames(10);
    // A loaded ad is shown so that it is used up and the next load starts from nothing.
    if (sdk.IsInterstitialReady("inter")) {
      sdk.ShowInterstitial("inter");
      Frames(400);  // the simulated user closes it
      // Showing also records displayed, revenue and hidden. Only load outcomes are kept; rfind at
      // position 0 is a prefix test that keeps failures whatever their code.
      events.erase(std::remove_if(events.begin(), events.end(),
                                  [](auto& e) { return e != "loaded" && e.rfind("load failed", 0) != 0; }),
                   events.end());
    }
  }
  EXPECT_EQ(events, c.events);
}

// failLoads is spent first: with 2, the third load is filled. Offline fails with its own code even
// at a fill rate of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTable,
    ::testing::Values(LoadCase{"AlwaysFilled", 1, 0, true, {"loaded", "loaded", "loaded"}},
                      LoadCase{"NeverFilled", 0, 0, true, {"load failed 204", "load failed 204", "load failed 204"}},
                      LoadCase{"FirstTwoFail", 1, 2, true, {"load failed 204", "load failed 204", "loaded"}},
                      LoadCase{"Offline", 1, 0, false, {"load failed -1009", "load failed -1009", "load failed -1009"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AdMediationSdkTest, AShownAdPaysCountsDownAndIsClosedByTheSimulatedUser) {
  AdSimulationSettings s;
  s.adSeconds = 3;
  s.clicks = 2;
  s.revenue = 0.02;
  auto& sdk = Sdk(s);
  Record(sdk);
  sdk.LoadInterstitial("inter");
  Frames(61);
  events.clear();
  sdk.ShowInterstitial("inter", "level_end");
  ASSERT_TRUE(sdk.shownAd());
  EXPECT_EQ(sdk.shownAd()->placement, "level_end");
  Frames(60);
  EXPECT_NEAR(sdk.countdown(), 2.0f, 0.05f);
  EXPECT_FALSE(sdk.shownAd()->closable);
  // 60 + 125 = 185 frames, just past the 180 of a three-second ad, so the countdown has ended and
  // the ad was closed without a call to UserClose.
  Frames(125);
  EXPECT_FALSE(sdk.shownAd());
  EXPECT_EQ(events, (std::vector<std::string>{"displayed", "revenue 0.02", "clicked", "clicked", "hidden"}));
  EXPECT_FALSE(sdk.IsInterstitialReady("inter")) << "a shown ad is used up";
}

TEST_F(AdMediationSdkTest, ShowingWhatIsNotLoadedFailsToDisplay) {
  auto& sdk = Sdk();
  Record(sdk);
  sdk.ShowInterstitial("inter");
  EXPECT_TRUE(events.empty());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"display failed"}));
}

TEST_F(AdMediationSdkTest, TheFirstShowsFailAsSetAndUseTheAdUp) {
  AdSimulationSettings s;
  s.failDisplays = 1;
  auto& sdk = Sdk(s);
  Record(sdk);
  sdk.LoadInterstitial("inter");
  Frames(61);
  sdk.ShowInterstitial("inter");
  Frames(1);
  EXPECT_EQ(events.back(), "display failed");
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  sdk.LoadInterstitial("inter");
  Frames(61);
  sdk.ShowInterstitial("inter");
  Frames(1);
  // Only one failure was set, so the second show works and has already paid after one frame.
  EXPECT_EQ(events.back(), "revenue 0.01");
}

// Neither the replacement nor the back key raises a hidden event, so code that waits for it would
// wait for good. That is the situation the emergency button of the ad service is tested against.
TEST_F(AdMediationSdkTest, AnAdThatNeverEndsStaysUntilTheBackKeyOrTheNextAd) {
  AdSimulationSettings s;
  s.neverEnds = true;
  auto& sdk = Sdk(s);
  Record(sdk);
  sdk.LoadInterstitial("inter");
  Frames(61);
  sdk.ShowInterstitial("inter");
  Frames(600);
  ASSERT_TRUE(sdk.shownAd());
  EXPECT_TRUE(sdk.shownAd()->finished);
  EXPECT_FALSE(sdk.shownAd()->closable);
  sdk.UserClose();
  EXPECT_TRUE(sdk.shownAd()) << "there is no close button to press";

  sdk.LoadInterstitial("inter");
  Frames(61);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
  sdk.ShowInterstitial("inter");
  Frames(1);
  EXPECT_TRUE(sdk.shownAd());
  EXPECT_NEAR(sdk.shownAd()->elapsed, 1.0 / 60, 1e-6) << "the new ad took the stuck one's place";
  Frames(600);
  sdk.UserBack();
  EXPECT_FALSE(sdk.shownAd());
  EXPECT_EQ(std::count(events.begin(), events.end(), "hidden"), 0);
}

TEST_F(AdMediationSdkTest, RewardedAdGrantsItsRewardWhenTheCountdownEnds) {
  auto& sdk = Sdk();
  Record(sdk);
  sdk.LoadRewardedAd("rw");
  Frames(61);
  ASSERT_TRUE(sdk.IsRewardedAdReady("rw"));
  sdk.ShowRewardedAd("rw");
  Frames(400);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "rewarded hidden"}));
}

TEST_F(AdMediationSdkTest, BannerLoadsOncePaysPerImpressionAndCountsClicks) {
  AdSimulationSettings s;
  s.bannerRefreshSeconds = 10;
  s.bannerClicks = 1;
  auto& sdk = Sdk(s);
  int loaded = 0, paid = 0, clicked = 0;
  sdk.Banner.OnAdLoadedEvent.Add([&](const std::string& id, const AdInfo&) {
    ++loaded;
    sdk.ShowBanner(id);
  });
  sdk.Banner.OnAdRevenuePaidEvent.Add([&](const std::string&, const AdInfo&) { ++paid; });
  sdk.Banner.OnAdClickedEvent.Add([&](const std::string&, const AdInfo&) { ++clicked; });
  // Creating the banner starts its load; there is no separate load call. The handler above shows
  // it once loaded.
  sdk.CreateBanner("banner", BannerPosition::BottomCenter);
  sdk.SetBannerBackgroundColor("banner", {0.75f, 0.75f, 0.75f, 0.75f});
  Frames(62);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(sdk.AnyBannerShown());
  Frames(60 * 25);
  EXPECT_EQ(paid, 3);  // at 0, 10 and 20 seconds of showing
  EXPECT_EQ(clicked, 3);
  sdk.HideBanner("banner");
  // Twenty seconds would hold two more refreshes if hiding did not stop them.
  Frames(60 * 20);
  EXPECT_EQ(paid, 3) << "a hidden banner makes no impressions";
  EXPECT_EQ(sdk.banner("banner").background, (engine::Color{0.75f, 0.75f, 0.75f, 0.75f}));
}

TEST_F(AdMediationSdkTest, AFailingHandlerDoesNotStopTheOthers) {
  auto& sdk = Sdk();
  int reached = 0;
  // The throwing handler comes first, so the second is reached only if the event carries on after
  // logging the exception.
  sdk.Interstitial.OnAdLoadedEvent.Add([](const std::string&, const AdInfo&) { throw std::runtime_error("handler"); });
  sdk.Interstitial.OnAdLoadedEvent.Add([&](const std::string&, const AdInfo&) { ++reached; });
  sdk.LoadInterstitial("inter");
  Frames(61);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(CountLines(engine::LogLevel::Exception), 1);
}

TEST_F(AdMediationSdkTest, UnsubscribedHandlersAreNotCalled) {
  auto& sdk = Sdk();
  int calls = 0;
  auto id = sdk.Interstitial.OnAdLoadedEvent.Add([&](const std::string&, const AdInfo&) { ++calls; });
  sdk.Interstitial.OnAdLoadedEvent.Remove(id);
  sdk.LoadInterstitial("inter");
  Frames(61);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(sdk.Interstitial.OnAdLoadedEvent.count(), 0u);
}

// Settings -------------------------------------------------------------------

class AdSettingsFileTest : public testsupport::EngineTest {
 protected:
  std::string WriteFile(const std::string& text) {
    // The process id keeps test processes running side by side from overwriting each other's file.
    auto path = (testsupport::ProcessTempDir() / ("ad-settings-" + std::to_string(::getpid()) + ".json")).string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(AdSettingsFileTest, MalformedFileIsRefusedAndKeepsTheSettings) {
  auto path = WriteFile(R"({"fillRate": "lots"})");
  AdSimulationSettings s;
  // A value of the wrong type makes LoadFile return false with fillRate still at its default, and
  // the log names the file.
  EXPECT_FALSE(s.LoadFile(path));
  EXPECT_FLOAT_EQ(s.fillRate, 1.0f);
  EXPECT_TRUE(Logged(path));
  EXPECT_FALSE(s.LoadFile("/nonexistent/ads.json"));
}

}  // namespace
