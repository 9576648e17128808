/*
 * Checks the component that reports to the attribution SDK: its start with the app's keys, token
 * events for session, engagement and levels, ad revenue, and the install's attribution that
 * arrives later. A test configures keys and SDK settings first, starts the wrapper, drives it by
 * direct calls or engine frames, and reads the SDK's record list. SDK state, the settings override
 * and the key registry are shared between tests, so whatever changes them also restores them.
 * Absent or empty tokens send nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "kit/analytics/AdKeysCpiTest.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/AttributionSdk.h"
#include "support/Clock.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using sdk::AttributionSdk;
using Tokens = std::vector<std::string>;

/// Keys with every token set, or with the given ones.
class TestKeys : public AdKeys {
 public:
  // Public and mutable, so a test can replace a single token after the keys have been handed over.
  Key session = "sess01", engagement = "enga01", levelStart = "lvls01", levelEnd = "lvle01", levelLoop = "lvll01";
  Key AttributionAppToken() const override { return std::string("apptoken0001"); }
  Key AttributionSessionStartEventToken() const override { return session; }
  Key AttributionEngagementEventToken() const override { return engagement; }
  Key AttributionLevelStartEventToken() const override { return levelStart; }
  Key AttributionLevelEndEventToken() const override { return levelEnd; }
  Key AttributionLevelLoopEventToken() const override { return levelLoop; }
};

class Attribution : public ::testing::Test {
 protected:
  Attribution() {
    AttributionSdk::Reset();
    // Fixes the keys that ManualStart will find, so the tests do not depend on the settings
    // resource.
    AdKeysCpiTest::SetSettingsOverride(AdKeysCpiTestSettings{"q7m2x9k4w1pz", "3f9a1c7e5b2d8046", "b41e6d0a9c3f2785"});
    wrapper = &kit.engine->scene().CreateGameObject("CpiKit").AddComponent<AttributionWrapper>();
  }
  ~Attribution() override {
    AttributionSdk::Reset();
    AdKeysCpiTest::SetSettingsOverride(std::nullopt);
  }
  /// Started, then with test keys in place of the app's.
  TestKeys& StartWithTestKeys() {
    // The start runs with the app's keys, so the session token of the test keys is never sent and
    // does not show up in the expected lists.
    wrapper->ManualStart();
    auto keys = std::make_unique<TestKeys>();
    // The wrapper takes ownership on the next line. The reference stays valid until adKeys is
    // replaced or the wrapper is destroyed.
    auto& ref = *keys;
    wrapper->adKeys = std::move(keys);
    return ref;
  }

  kittest::KitEngine kit{false};
  kittest::LogCapture log;
  AttributionWrapper* wrapper = nullptr;
};

TEST_F(Attribution, StartsTheSdkWithTheAppsKeysAndNoTokenEvents) {
  wrapper->ManualStart();
  ASSERT_TRUE(AttributionSdk::Started());
  // The start call is itself a record and comes first, so later checks that want the latest call
  // use back().
  const auto& start = AttributionSdk::Records().at(0);
  EXPECT_EQ(start["call"], "start");
  EXPECT_EQ(start["appToken"], "q7m2x9k4w1pz");
  EXPECT_EQ(start["environment"], "production");
  EXPECT_EQ(start["needsCost"], true);
  // The CPI test keys switch every token off.
  testsupport::Clock::SetFrameDelta(31);
  wrapper->ManualUpdate();
  wrapper->OnLevelStart();
  wrapper->OnLevelEnd(true);
  EXPECT_TRUE(AttributionSdk::TrackedTokens().empty());
}

TEST_F(Attribution, LevelReportsSendTheirTokens) {
  StartWithTestKeys();
  wrapper->OnLevelStart();
  wrapper->OnLevelEnd(false);
  wrapper->OnLevelEnd(true);
  // A level end with false sends the end token alone; with true the loop token follows it. That
  // makes four tokens for three calls.
  EXPECT_EQ(AttributionSdk::TrackedTokens(), (Tokens{"lvls01", "lvle01", "lvle01", "lvll01"}));
}

TEST_F(Attribution, EngagementEveryIntervalOfScaledTime) {
  StartWithTestKeys();
  testsupport::Clock::SetFrameDelta(10);
  // Seven updates of 10 make 70. Two events and 10 left on the counter fit an interval of 30: 70 -
  // 2 * 30 = 10.
  for (int i = 0; i < 7; ++i) wrapper->ManualUpdate();
  EXPECT_EQ(AttributionSdk::TrackedTokens(), (Tokens{"enga01", "enga01"}));
  EXPECT_FLOAT_EQ(wrapper->time, 10);
}

// token is optional, so a case can tell an absent token from an empty one.
struct TokenCase {
  const char* name;
  AdKeys::Key token;
  bool tracked;
};
void PrintTo(const TokenCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }

class TokenForms : public Attribution, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenForms, AbsentOrEmptyTokensTrackNothing) {
  auto& keys = StartWithTestKeys();
  // Changes the keys the wrapper already holds, so the token must be read when the level starts
  // and not cached at the start.
  keys.levelStart = GetParam().token;
  wrapper->OnLevelStart();
  EXPECT_EQ(AttributionSdk::TrackedTokens().size(), GetParam().tracked ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenForms,
                         ::testing::Values(TokenCase{"Absent", std::nullopt, false}, TokenCase{"Empty", "", false},
                                           TokenCase{"Set", "abc123", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Attribution, SessionStartTokenGoesOutAtStart) {
  // Has just an app token and a session token. It is needed because StartWithTestKeys swaps keys
  // too late for the session event.
  class SessionKeys : public AdKeys {
   public:
    Key AttributionAppToken() const override { return std::string("apptoken0001"); }
    Key AttributionSessionStartEventToken() const override { return std::string("sess01"); }
  };
  auto& registered = AdKeys::Registered();
  auto saved = registered;
  // Goes to the front so that the start picks it ahead of the key classes already registered.
  registered.insert(registered.begin(), {"SessionKeys", [] { return std::unique_ptr<AdKeys>(new SessionKeys()); }});
  wrapper->ManualStart();
  // Restored before the check, so a failure cannot leave the local class in the shared list.
  registered = saved;
  EXPECT_EQ(AttributionSdk::TrackedTokens(), (Tokens{"sess01"}));
}

TEST_F(Attribution, RevenueGoesToTheAttributionSdkInDollars) {
  wrapper->ManualStart();
  Analytics analytics{engine::Ref<AttributionWrapper>(wrapper)};
  analytics.AddRevenueEvent("interstitial", 0.0042, "NetworkA", "3f9a1c7e5b2d8046", "level_end");
  // No sink is set, so the event stays in the queue where it can be inspected.
  ASSERT_EQ(analytics.eventQueue.size(), 1u);
  const auto& event = analytics.eventQueue.front();
  EXPECT_EQ(event.CustomName(), "vx_revenue");
  // The analytics event carries two values, the ad kind and the revenue. Network, ad unit and
  // placement go to the attribution SDK alone.
  ASSERT_EQ(event.Parameters().size(), 2u);
  EXPECT_EQ(event.Parameters()[0].StringValue(), "interstitial");
  EXPECT_EQ(event.Parameters()[1].FloatValue(), 0.0042);

  const auto& revenue = AttributionSdk::Records().back();
  EXPECT_EQ(revenue["call"], "adRevenue");
  EXPECT_EQ(revenue["source"], AttributionSdk::AdRevenueSourceMediation);
  EXPECT_EQ(revenue["revenue"], 0.0042);
  EXPECT_EQ(revenue["currency"], "USD");
  EXPECT_EQ(revenue["network"], "NetworkA");
  EXPECT_EQ(revenue["adUnit"], "3f9a1c7e5b2d8046");
  EXPECT_EQ(revenue["placement"], "level_end");
}

TEST_F(Attribution, TheInstallsAttributionArrivesAfterTheStart) {
  sdk::AttributionRecord record;
  record.adid = "ad-1";
  record.network = "Organic";
  record.campaign = "spring";
  record.costAmount = 0.35;
  record.fbInstallReferrer = "ref";
  // Set before the start, which is when the SDK begins the delayed report.
  AttributionSdk::settings().attribution = record;
  AttributionSdk::settings().attributionDelaySeconds = 0.5;
  wrapper->ManualStart();
  EXPECT_FALSE(wrapper->Attribution);
  // The report is due after half a second, about 30 frames; the limit of 120 leaves slack without
  // letting the test hang.
  ASSERT_TRUE(kit.FramesUntil([&] { return wrapper->Attribution.has_value(); }, 120));
  EXPECT_EQ(wrapper->Attribution->AdId, "ad-1");
  EXPECT_EQ(wrapper->Attribution->Campaign, "spring");
  EXPECT_EQ(wrapper->Attribution->CostAmount, 0.35);
  EXPECT_TRUE(log.AnyContaining("[AttributeionInfo]\n\tAdId: ad-1\n\tNetwork: Organic\n", LogLevel::Information));
}

TEST_F(Attribution, AReportForAWrapperThatIsGoneIsDropped) {
  // An engaged but blank record: there is a report to deliver, and its content does not matter.
  AttributionSdk::settings().attribution = sdk::AttributionRecord{};
  wrapper->ManualStart();
  // The object is looked up first because wrapper dangles once it is destroyed and must not be
  // used after that.
  engine::GameObject* holder = &wrapper->gameObject();
  kit.engine->scene().DestroyImmediate(*holder);
  // About two seconds of frames let the pending report arrive with no wrapper left to take it.
  kit.Frames(120);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 0);
}

TEST(AttributionInfo, TextFormListsEveryFieldInOrder) {
  AttributionWrapper::AttributionInfo info;
  info.AdId = "id";
  info.Network = "net";
  info.CostType = "CPI";
  info.CostCurrency = "USD";
  // Unset text fields keep their line with nothing after the colon, and an unset cost prints as 0
  // without decimals.
  EXPECT_EQ(info.ToString(),
            "[AttributeionInfo]\n\tAdId: id\n\tNetwork: net\n\tAdGroup: \n\tCampaign: \n\tCreative: \n"
            "\tClickLabel: \n\tTrackerName: \n\tTrackerToken: \n\tCostType: CPI\n\tCostAmount: 0\n"
            "\tCostCurrency: USD\n\tFbInstallReferrer: \n");
  info.CostAmount = 1.25;
  EXPECT_NE(info.ToString().find("\tCostAmount: 1.25\n"), std::string::npos);
}

TEST_F(Attribution, TrackingStatusCheckIsForwardedAndLogged) {
  wrapper->ManualStart();
  wrapper->CheckNewAttStatus();
  EXPECT_EQ(AttributionSdk::Records().back()["call"], "attStatusCheck");
  EXPECT_TRUE(log.AnyContaining("CheckNewAttStatus", LogLevel::Information));
}

TEST_F(Attribution, WithoutAnAppTokenTheSdkStaysOffAndTracksNothing) {
  // An override with blank settings, unlike nullopt, stays in force and hides the resource values,
  // so the app token is empty.
  AdKeysCpiTest::SetSettingsOverride(AdKeysCpiTestSettings{});
  wrapper->ManualStart();
  EXPECT_FALSE(AttributionSdk::Started());
  EXPECT_TRUE(log.AnyContaining("missing app token", LogLevel::Error));
  // Revenue sent after a refused start must be dropped, leaving no record of its own.
  wrapper->SendMediationRevenueEvent(1, "n", "u", "p");
  EXPECT_EQ(AttributionSdk::Records().size(), 1u);  // only the refused start
}

}  // namespace
