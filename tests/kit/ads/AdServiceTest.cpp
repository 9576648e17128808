/*
 * Tests the ad service against the simulated network by stepping time and reading the service's
 * timers, the SDK's counters, the log and the queued analytics events. Start launches the service,
 * so settings and keys are prepared before it; Step then runs engine and service together.
 * Interstitial and rewarded ads each keep their load state in one float: apart from the marks
 * kLoaded and kParked, a positive value counts down to a request, and zero or below waits for the
 * answer. Some tests write these timers directly to reach a state at once. Shows run as routines
 * that end when the ad is over or refused.
 */
#include "AdServiceFixture.h"

#include <fmt/format.h>

using namespace Vexlo::HyperCasual;
using kittest::AdServiceTest;

namespace {

// Load timers ------------------------------------------------------------------

TEST_F(AdServiceTest, StartParksRewardedAndLoadsTheInterstitialFirst) {
  Start();
  EXPECT_EQ(ads->rewardedLoadTimer, AdService::kParked);
  EXPECT_FALSE(ads->AnyVisible()) << "the emergency button starts hidden";
  EXPECT_TRUE(UntilInterstitialReady());
  EXPECT_EQ(ads->interstitialLoadTimer, AdService::kLoaded);
  EXPECT_EQ(sdk->loadRequests(AdMediationSdk::Format::Rewarded), 0);
}

// before is written to the rewarded timer; after is read straight after the call, with no frame
// between.
struct TimerCase {
  const char* name;
  float before;
  float after;
  bool ready;
};
class LoadRewardedTable : public AdServiceTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(LoadRewardedTable, StartsALoadOnlyWhenNoneIsReadyOrUnderWay) {
  const TimerCase& c = GetParam();
  Start();
  // The timer alone decides: the SDK holds no rewarded ad here, yet kLoaded makes RewardedReady
  // true.
  ads->rewardedLoadTimer = c.before;
  ads->LoadRewarded();
  EXPECT_EQ(ads->rewardedLoadTimer, c.after);
  EXPECT_EQ(ads->RewardedReady(), c.ready);
}

// A parked timer or a wait of 8 seconds is cut short to kLoadSoon. At 0 and -5 a request is
// already out, and at kLoaded an ad is there, so the timer stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, LoadRewardedTable,
                         ::testing::Values(TimerCase{"Parked", AdService::kParked, AdService::kLoadSoon, false},
                                           TimerCase{"Waiting", 8, AdService::kLoadSoon, false},
                                           TimerCase{"JustRequested", 0, 0, false},
                                           TimerCase{"RequestedAWhileAgo", -5, -5, false},
                                           TimerCase{"Loaded", AdService::kLoaded, AdService::kLoaded, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AdServiceTest, LoadRewardedDoesNothingWithRewardedAdsOff) {
  keys->rewarded = "";
  Start();
  ads->LoadRewarded();
  EXPECT_EQ(ads->rewardedLoadTimer, AdService::kParked);
  // Had it started, the never-answered request would hold interstitials back for good.
  EXPECT_TRUE(UntilInterstitialReady());
}

// Runs through one rewarded load: countdown from 2, request at about 2 seconds, answer 3 seconds
// later at about 5. The checks fall at 1, 2.5, 3.5, 5.5 and 6.5 seconds, and only at the last must
// the interstitial timer have moved.
TEST_F(AdServiceTest, ARewardedLoadHoldsTheInterstitialTimerStill) {
  AdSimulationSettings s;
  s.loadLatencySeconds = 3;
  Start(s);
  ads->interstitialLoadTimer = 5;  // waiting
  ads->rewardedLoadTimer = 2;      // counting down
  Seconds(1);
  EXPECT_FLOAT_EQ(ads->interstitialLoadTimer, 5);
  Seconds(1.5);  // the rewarded request has gone out; waiting for the SDK
  EXPECT_TRUE(ads->rewardedLoadTimer <= 0 && ads->rewardedLoadTimer > -AdService::kTimerLimit);
  Seconds(1);
  EXPECT_FLOAT_EQ(ads->interstitialLoadTimer, 5) << "still held while the rewarded request is answered";
  Seconds(2);
  EXPECT_TRUE(ads->RewardedReady());
  Seconds(1);
  EXPECT_LT(ads->interstitialLoadTimer, 5) << "with the rewarded ad loaded, the interstitial counts down again";
}

TEST_F(AdServiceTest, LoadStateIsPolledOncePerInterval) {
  AdSimulationSettings s;
  s.loadLatencySeconds = 0.1f;
  Start(s);
  ads->checkLoadStateInterval = 1;
  // Starts a full interval here. The two steps and the first half second reach about 0.53 seconds,
  // past the 0.1 second latency but short of the poll; the next half second passes it.
  ads->loadStateCheckTimer = 1;
  Step(2);  // the request goes out
  ASSERT_TRUE(ads->interstitialLoadTimer <= 0);
  Seconds(0.5);
  EXPECT_TRUE(sdk->IsInterstitialReady("inter-unit"));
  EXPECT_FALSE(ads->InterstitialReady()) << "the SDK has it, but the poll has not come yet";
  Seconds(0.5);
  EXPECT_TRUE(ads->InterstitialReady());
}

// Back-off ---------------------------------------------------------------------

TEST_F(AdServiceTest, ConsecutiveLoadFailuresWaitLongerUpTo64Seconds) {
  AdSimulationSettings s;
  s.fillRate = 0;
  s.loadLatencySeconds = 0.05f;
  Start(s);
  // The wait is 2 to the power of the failure count, held at 64 from the sixth failure on.
  const float expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (int n = 1; n <= 7; ++n) {
    // Until this failure is in: the previous wait, then the SDK's answer.
    for (int i = 0; i < 70 * 60 && ads->interstitialLoadFailCount < n; ++i) Step();
    ASSERT_EQ(ads->interstitialLoadFailCount, n);
    // The tolerance covers one frame, about 0.017 seconds, by which the timer may already have run
    // down.
    EXPECT_NEAR(ads->interstitialLoadTimer, expected[n - 1], 0.02f) << "failure " << n;
    EXPECT_TRUE(Logged(fmt::format("Interstitial Load Failed: {} t={}", n, expected[n - 1])));
  }
  // A fill resets the count.
  sdk->settings().fillRate = 1;
  // The last failure left a 64 second wait, which must run out before the next request goes out,
  // hence the limit of 70.
  EXPECT_TRUE(UntilInterstitialReady(70));
  EXPECT_EQ(ads->interstitialLoadFailCount, 0);
}

TEST_F(AdServiceTest, OfflineRetriesEveryTwoSecondsWithoutGrowing) {
  DeviceStatus::SetNetworkReachable(false);
  Start();
  Seconds(7);
  // Repeated attempts offline leave the count at 1, so the wait stays at 2 seconds; seven seconds
  // hold at least three such attempts.
  EXPECT_EQ(ads->interstitialLoadFailCount, 1);
  EXPECT_LE(ads->interstitialLoadTimer, 2);
  EXPECT_EQ(sdk->loadRequests(AdMediationSdk::Format::Interstitial), 0) << "nothing is asked of the SDK offline";
  EXPECT_FALSE(Logged("Interstitial Load Failed: 2"));
  EXPECT_GE(std::count_if(lines.begin(), lines.end(),
                          [](auto& l) { return l.text == "Interstitial Load Failed: 1 t=2"; }),
            3);
  DeviceStatus::SetNetworkReachable(true);
  EXPECT_TRUE(UntilInterstitialReady());
}

TEST_F(AdServiceTest, RewardedLoadFailureBacksOffAndLogsItsOwnLine) {
  AdSimulationSettings s;
  s.failLoads = 1;
  s.loadLatencySeconds = 0.05f;
  keys->interstitial = "";
  keys->banner = "";  // the failing load is the rewarded one
  Start(s);
  ads->LoadRewarded();
  Seconds(0.5);
  EXPECT_TRUE(Logged("LoadRewarded"));
  EXPECT_TRUE(Logged("Rewarded Load Failed: 1 t=2"));
  Seconds(3);
  EXPECT_TRUE(ads->RewardedReady());
  EXPECT_EQ(ads->rewardedLoadFailCount, 0);
}

// Showing ----------------------------------------------------------------------

TEST_F(AdServiceTest, InterstitialShowsUntilClosedAndReloads) {
  Start();
  ASSERT_TRUE(UntilInterstitialReady());
  auto show = ShowInterstitial();
  // StartRoutine runs the routine up to its first wait at once, so the ad counts as playing before
  // a frame has passed.
  EXPECT_TRUE(ads->Playing());
  Seconds(1);
  EXPECT_TRUE(show.IsRunning());
  RunWhile(show);
  EXPECT_FALSE(show.IsRunning());
  EXPECT_FALSE(ads->Playing());
  EXPECT_TRUE(ads->LastAdShown());
  EXPECT_FALSE(ads->AnyVisible());
  EXPECT_TRUE(UntilInterstitialReady()) << "hidden: the next one loads by itself";
  EXPECT_EQ(Count("vx_interstitial_not_ready"), 0);
}

TEST_F(AdServiceTest, InterstitialNotReadyReportsAndShowsNothing) {
  AdSimulationSettings s;
  s.fillRate = 0;
  Start(s);
  auto show = ShowInterstitial();
  // The routine ends inside StartRoutine, so a caller waiting on it is not held up; the SDK is not
  // asked to show anything.
  EXPECT_FALSE(show.IsRunning());
  EXPECT_FALSE(ads->LastAdShown());
  EXPECT_EQ(Count("vx_interstitial_not_ready"), 1);
  EXPECT_EQ(sdk->showRequests(), 0);
}

TEST_F(AdServiceTest, AnEmptyAdUnitSwitchesTheKindOffEntirely) {
  keys->interstitial = "";
  keys->banner = "";
  Start();
  Seconds(5);
  EXPECT_EQ(sdk->loadRequests(AdMediationSdk::Format::Interstitial), 0);
  // No handlers are attached for a kind that is off, and showing it stays silent, unlike a kind
  // without a loaded ad, which reports not-ready.
  EXPECT_EQ(sdk->Interstitial.OnAdHiddenEvent.count(), 0u);
  EXPECT_EQ(sdk->Banner.OnAdRevenuePaidEvent.count(), 0u);
  auto show = ShowInterstitial();
  EXPECT_FALSE(show.IsRunning());
  EXPECT_TRUE(analytics->eventQueue.empty()) << "no event, not even not-ready";
}

TEST_F(AdServiceTest, ShowWhileAnotherPlaysEndsAtOnceAndLeavesTheEmergencyButtonAlone) {
  AdSimulationSettings s;
  s.neverEnds = true;
  Start(s);
  ASSERT_TRUE(UntilInterstitialReady());
  auto first = ShowInterstitial();
  // Long enough for the emergency button, which comes after about 5 seconds. The refused second
  // show must not hide it, or the player would be left with a stuck ad.
  Seconds(6);
  ASSERT_TRUE(ads->AnyVisible());
  auto second = ShowInterstitial();
  EXPECT_FALSE(second.IsRunning());
  EXPECT_TRUE(ads->AnyVisible());
  EXPECT_TRUE(ads->Playing());
  EXPECT_EQ(sdk->showRequests(), 1);
}

TEST_F(AdServiceTest, EmergencyButtonAppearsAfterTheWaitAndLetsTheUserOut) {
  AdSimulationSettings s;
  s.neverEnds = true;
  Start(s);
  ASSERT_TRUE(UntilInterstitialReady());
  auto show = ShowInterstitial();
  Seconds(4.9);
  EXPECT_FALSE(ads->AnyVisible());
  Seconds(0.2);
  EXPECT_TRUE(ads->AnyVisible());
  Seconds(20);
  EXPECT_TRUE(show.IsRunning()) << "the ad never reports its end";
  // Pressing clears Playing at once and counts the ad as shown; the waiting routine ends only with
  // the next frame.
  emergencyButton->Press();
  EXPECT_FALSE(ads->Playing());
  EXPECT_TRUE(ads->LastAdShown());
  EXPECT_FALSE(ads->AnyVisible());
  Step();
  EXPECT_FALSE(show.IsRunning());
}

TEST_F(AdServiceTest, DisplayFailureReportsAnErrorAndReloads) {
  AdSimulationSettings s;
  s.failDisplays = 1;
  Start(s);
  ASSERT_TRUE(UntilInterstitialReady());
  auto show = ShowInterstitial();
  RunWhile(show);
  EXPECT_FALSE(ads->LastAdShown());
  EXPECT_FALSE(ads->Playing());
  EXPECT_EQ(StringParam("vx_error", "arg"), "AddService.InterstitialDisplayFailed");
  EXPECT_TRUE(UntilInterstitialReady());
}

TEST_F(AdServiceTest, TwoClicksOnOneAdReportOneClickAndTheNextAdItsOwn) {
  AdSimulationSettings s;
  s.clicks = 3;
  Start(s);
  for (int ad = 1; ad <= 2; ++ad) {
    ASSERT_TRUE(UntilInterstitialReady());
    auto show = ShowInterstitial();
    RunWhile(show);
    // Three clicks on the first ad give a count of 1 and three on the second bring it to 2, so the
    // once-only limit starts afresh with a new ad.
    EXPECT_EQ(Count("vx_ad_click"), ad);
  }
  EXPECT_EQ(StringParam("vx_ad_click", "placement"), "interstitial");
}

struct RevenueCase {
  const char* name;
  double revenue;
  int reports;
};
class RevenueTable : public AdServiceTest, public ::testing::WithParamInterface<RevenueCase> {};

TEST_P(RevenueTable, OnlyPaidImpressionsAreReported) {
  AdSimulationSettings s;
  s.revenue = GetParam().revenue;
  // Banner impressions queue vx_revenue too and would spoil the count.
  keys->banner = "";
  Start(s);
  ASSERT_TRUE(UntilInterstitialReady());
  RunWhile(ShowInterstitial());
  EXPECT_EQ(Count("vx_revenue"), GetParam().reports);
  if (GetParam().reports) {
    EXPECT_EQ(StringParam("vx_revenue", "placement"), "interstitial");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RevenueTable,
                         ::testing::Values(RevenueCase{"Zero", 0, 0}, RevenueCase{"Paid", 0.015, 1}),
                         [](const auto& info) { return info.param.name; });

// Rewarded ---------------------------------------------------------------------

TEST_F(AdServiceTest, AGrantedRewardParksTheNextLoadUntilAsked) {
  keys->interstitial = "";
  Start();
  ads->LoadRewarded();
  Seconds(3);
  ASSERT_TRUE(ads->RewardedReady());
  auto show = ads->StartRoutine(ads->CoShowRewarded());
  RunWhile(show);
  EXPECT_TRUE(ads->LastRewardedReceived());
  EXPECT_TRUE(ads->LastAdShown());
  // A received reward stops the automatic reload: the timer stays parked until LoadRewarded is
  // called again.
  EXPECT_EQ(ads->rewardedLoadTimer, AdService::kParked);
}

TEST_F(AdServiceTest, AnUnrewardedCloseReloadsByItself) {
  AdSimulationSettings s;
  // A failed display serves as the ad that ends without a reward. No second LoadRewarded follows,
  // so the reload comes from the service itself.
  s.failDisplays = 1;
  keys->interstitial = "";
  Start(s);
  ads->LoadRewarded();
  Seconds(3);
  ASSERT_TRUE(ads->RewardedReady());
  RunWhile(ads->StartRoutine(ads->CoShowRewarded()));
  EXPECT_FALSE(ads->LastRewardedReceived());
  EXPECT_EQ(StringParam("vx_error", "arg"), "AddService.RewardedDisplayFailed");
  Seconds(3);
  EXPECT_TRUE(ads->RewardedReady());
}

// Banner and country -----------------------------------------------------------

TEST_F(AdServiceTest, BannerShowsOnItsFirstLoadAndHidesOnRequest) {
  AdSimulationSettings s;
  s.bannerClicks = 2;
  Start(s);
  Seconds(2);
  EXPECT_TRUE(sdk->banner("banner-unit").shown);
  EXPECT_EQ(sdk->banner("banner-unit").background, (engine::Color{0.75f, 0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(sdk->banner("banner-unit").position, BannerPosition::BottomCenter);
  EXPECT_EQ(Count("vx_ad_click"), 1) << "two clicks on one impression report once";
  EXPECT_EQ(StringParam("vx_ad_click", "placement"), "banner");
  EXPECT_EQ(StringParam("vx_revenue", "placement"), "banner");
  // The request is given one update to be carried out; afterwards the flag must be down again.
  ads->HideBanner();
  Step();
  EXPECT_FALSE(sdk->banner("banner-unit").shown);
  EXPECT_FALSE(ads->bannerDisableRequested);
}

struct CountryCase {
  const char* code;
  bool china;
};
class CountryTable : public AdServiceTest, public ::testing::WithParamInterface<CountryCase> {};

// Case does not matter: cn, CN, chn and China all count, while an empty code counts as elsewhere.
TEST_P(CountryTable, ChinaIsToldByTheUpperCasedCountryCode) {
  AdSimulationSettings s;
  s.countryCode = GetParam().code;
  Start(s);
  EXPECT_EQ(ads->IsInChina(), GetParam().china);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountryTable,
                         ::testing::Values(CountryCase{"cn", true}, CountryCase{"CN", true}, CountryCase{"chn", true},
                                           CountryCase{"China", true}, CountryCase{"US", false},
                                           CountryCase{"jp", false}, CountryCase{"", false}),
                         [](const auto& info) {
                           // GoogleTest needs a non-empty, unique name for a case, so the empty
                           // code is given one. cn and CN stay distinct because case counts in
                           // names.
                           return std::string(info.param.code).empty() ? std::string("Empty")
                                                                       : std::string(info.param.code);
                         });

}  // namespace
