/*
 * Runs a CpiTestKit inside a test engine and checks what it leaves behind: the saved record in
 * Preferences, the event queue of its Analytics, and the static state of the analytics and
 * attribution SDKs. A test may first store a record, then builds the kit with MakeKit and starts
 * it through EnsureStarted, a level report, a release or a frame. Starting reads or creates the
 * record and queues the opening events. Level reports and frames then change the record and add
 * events, until ReleaseInnerServices hands the services to another owner.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Preferences.h"
#include "kit/analytics/AdKeysCpiTest.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/AnalyticsSdk.h"
#include "kit/sdk/AttributionSdk.h"
#include "support/Clock.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using engine::Preferences;
using sdk::AnalyticsSdk;
using sdk::AttributionSdk;
using Names = std::vector<std::string>;

/// Keys with every attribution token on.
class TokenKeys : public AdKeys {
 public:
  Key AttributionAppToken() const override { return std::string("apptoken0001"); }
  Key AttributionLevelStartEventToken() const override { return std::string("lvls01"); }
  Key AttributionLevelEndEventToken() const override { return std::string("lvle01"); }
  Key AttributionLevelLoopEventToken() const override { return std::string("lvll01"); }
  Key AttributionEngagementEventToken() const override { return std::string("enga01"); }
};

// Lists the queued events in order without sending them. An event without a custom name shows as
// "#" and its type number, so a type with value 3 would read "#3" and a built-in event is not
// mistaken for a custom one.
Names QueuedNames(const Analytics& analytics) {
  Names names;
  for (auto& event : analytics.eventQueue) {
    names.push_back(event.CustomName() ? *event.CustomName() : "#" + std::to_string(static_cast<int>(event.Type())));
  }
  return names;
}

// The SDK state and the key override are static and outlive a test, so they are reset on both
// sides of it. The destructor body runs before the members are destroyed, so the engine still
// exists during that reset.
class CpiKit : public ::testing::Test {
 protected:
  CpiKit() {
    AnalyticsSdk::Reset();
    AttributionSdk::Reset();
    // Must be set before a kit starts, because the attribution SDK only starts when the keys give
    // an app token.
    AdKeysCpiTest::SetSettingsOverride(AdKeysCpiTestSettings{"q7m2x9k4w1pz", "3f9a1c7e5b2d8046", "b41e6d0a9c3f2785"});
  }
  ~CpiKit() override {
    AnalyticsSdk::Reset();
    AttributionSdk::Reset();
    AdKeysCpiTest::SetSettingsOverride(std::nullopt);
  }
  // Puts wrapper and kit on one object and links them by hand. The kit is returned unstarted, so a
  // stored record must be in Preferences before the first call or frame that starts it.
  CpiTestKit& MakeKit() {
    auto& go = kit.engine->scene().CreateGameObject("CpiKit");
    auto& wrapper = go.AddComponent<AttributionWrapper>();
    auto& cpi = go.AddComponent<CpiTestKit>();
    cpi.attributionWrapper = engine::Ref<AttributionWrapper>(&wrapper);
    return cpi;
  }
  std::string StoredRecord() { return Preferences::GetString(CpiTestKitSaveData::kSaveDataKey); }

  kittest::KitEngine kit{false};
  kittest::LogCapture log;
};

TEST_F(CpiKit, FirstLaunchWritesTheRecordAtOnceAndOpensBeforeTheSession) {
  CpiTestKit& cpi = MakeKit();
  EXPECT_EQ(cpi.state, CpiTestKit::State::NotStarted);
  cpi.EnsureStarted();
  EXPECT_EQ(cpi.state, CpiTestKit::State::Ready);
  EXPECT_EQ(StoredRecord(), R"({"totalPlayTime":0.0,"levelIndex":0})");
  ASSERT_TRUE(cpi.analytics);
  // No frame has run yet, so both events can still be read from the queue.
  EXPECT_EQ(QueuedNames(*cpi.analytics), (Names{"vx_first_open", "vx_session_start"}));
  EXPECT_EQ(cpi.analytics->eventQueue.front().Parameters().at(0).CustomName(), "version");
  EXPECT_TRUE(AttributionSdk::Started());

  // Starting again changes nothing.
  cpi.EnsureStarted();
  EXPECT_EQ(cpi.analytics->eventQueue.size(), 2u);
}

TEST_F(CpiKit, LaterLaunchesKeepTheRecordAndOnlyStartASession) {
  // Values other than the defaults show that the record was read and not created anew.
  Preferences::SetString(CpiTestKitSaveData::kSaveDataKey, R"({"totalPlayTime":12.5,"levelIndex":4})");
  CpiTestKit& cpi = MakeKit();
  cpi.EnsureStarted();
  EXPECT_EQ(cpi.saveData->levelIndex, 4);
  EXPECT_DOUBLE_EQ(cpi.saveData->totalPlayTime, 12.5);
  EXPECT_EQ(QueuedNames(*cpi.analytics), (Names{"vx_session_start"}));
}

TEST_F(CpiKit, AnUnreadableRecordIsReplacedAndCountsAsAFirstOpen) {
  Preferences::SetString(CpiTestKitSaveData::kSaveDataKey, "not json");
  CpiTestKit& cpi = MakeKit();
  cpi.EnsureStarted();
  // The parse failure is logged once and not thrown to the caller. From there the start goes on as
  // on a first launch, with the same record and the same two events.
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 1);
  EXPECT_EQ(StoredRecord(), R"({"totalPlayTime":0.0,"levelIndex":0})");
  EXPECT_EQ(QueuedNames(*cpi.analytics), (Names{"vx_first_open", "vx_session_start"}));
}

TEST_F(CpiKit, LevelReportsCarryTheIndexAndPlayTimeAndCountOnAtTheEnd) {
  Preferences::SetString(CpiTestKitSaveData::kSaveDataKey, R"({"totalPlayTime":100.0,"levelIndex":2})");
  CpiTestKit& cpi = MakeKit();
  cpi.OnLevelStart();  // starts the kit on first use
  ASSERT_EQ(cpi.state, CpiTestKit::State::Ready);
  cpi.OnLevelEnd(false);

  auto& queue = cpi.analytics->eventQueue;
  // Entry 0 is vx_session_start. A stored record means no vx_first_open, so the level events sit
  // at 1 and 2.
  ASSERT_EQ(queue.size(), 3u);
  for (std::size_t i : {1u, 2u}) {
    const auto& event = queue[i];
    EXPECT_EQ(event.Type(), i == 1 ? Analytics::EventType::LevelStart : Analytics::EventType::LevelEnd);
    ASSERT_EQ(event.Parameters().size(), 2u);
    EXPECT_EQ(event.Parameters()[0].CustomName(), "level_index");
    EXPECT_EQ(event.Parameters()[0].ValueType(), Analytics::ValueType::Int);
    EXPECT_EQ(event.Parameters()[0].IntValue(), 2) << "the end reports the level played, then counts on";
    EXPECT_EQ(event.Parameters()[1].CustomName(), "total_play_time");
    EXPECT_EQ(event.Parameters()[1].ValueType(), Analytics::ValueType::Float);
    EXPECT_DOUBLE_EQ(event.Parameters()[1].FloatValue(), 100.0);
  }
  // The end event is built with index 2 before the index moves to 3, and the new index is stored
  // without a separate save call.
  EXPECT_EQ(cpi.saveData->levelIndex, 3);
  EXPECT_EQ(StoredRecord(), R"({"totalPlayTime":100.0,"levelIndex":3})");
}

TEST_F(CpiKit, CpiTestKeysSendNoTokenEventsOtherKeysSendTheLevelTokens) {
  CpiTestKit& cpi = MakeKit();
  cpi.OnLevelStart();
  cpi.OnLevelEnd(true);
  kit.Frames(2);
  EXPECT_TRUE(AttributionSdk::TrackedTokens().empty());

  // The wrapper reads its keys at each report, so a swap after the start takes effect at once. The
  // two earlier reports are not sent later under the new tokens.
  cpi.attributionWrapper->adKeys = std::make_unique<TokenKeys>();
  cpi.OnLevelStart();
  cpi.OnLevelEnd(false);
  cpi.OnLevelEnd(true);
  // A level end with false sends one token, and one with true sends the end token followed by the
  // loop token. Three reports therefore give four tokens.
  EXPECT_EQ(AttributionSdk::TrackedTokens(), (Names{"lvls01", "lvle01", "lvle01", "lvll01"}));
}

TEST_F(CpiKit, PlayTimeCountsUnscaledFramesCappedAtTheLongestStep) {
  CpiTestKit& cpi = MakeKit();
  // At scale 0 the scaled frame time is 0, so whatever gets counted must come from unscaled time.
  testsupport::Clock::SetTimeScale(0);  // a paused game still counts play time
  kit.engine->Frame(0.25);        // the kit starts in this frame and counts it
  kit.engine->Frame(5.0);         // a stall counts as the longest step only
  testsupport::Clock::SetTimeScale(1);
  EXPECT_NEAR(cpi.saveData->totalPlayTime, 0.25 + testsupport::Clock::maximumDeltaTime(), 1e-6);
  // Counted time is written by the next save, here a pause notice.
  cpi.OnApplicationPause(true);
  // Only the first two decimals are compared. 0.25 plus a longest step of about 0.33 gives roughly
  // 0.58, and the digits after that depend on rounding.
  EXPECT_NE(StoredRecord().find("\"totalPlayTime\":0.58"), std::string::npos) << StoredRecord();
}

TEST_F(CpiKit, AfterTheReleaseTheKitOnlyCountsAndSaves) {
  CpiTestKit& cpi = MakeKit();
  // Short enough that the two seconds of frames below would send the engagement token if the kit
  // still drove the wrapper.
  cpi.attributionWrapper->engagementEventInterval = 1;
  std::shared_ptr<Analytics> analytics;
  engine::Ref<AttributionWrapper> wrapper;
  // Both arguments are filled by the call, and the kit's own references are empty afterwards. The
  // caller's shared pointer then keeps the analytics object alive.
  cpi.ReleaseInnerServices(analytics, wrapper);  // starts the kit first
  EXPECT_EQ(cpi.state, CpiTestKit::State::Released);
  ASSERT_TRUE(analytics);
  ASSERT_TRUE(wrapper);
  EXPECT_FALSE(cpi.analytics);
  EXPECT_FALSE(cpi.attributionWrapper);
  EXPECT_EQ(QueuedNames(*analytics), (Names{"vx_first_open", "vx_session_start"}));
  // These keys have every token on, so the silence checked below comes from the release and not
  // from empty keys.
  wrapper->adKeys = std::make_unique<TokenKeys>();

  kit.Frames(120);  // two seconds: the kit no longer drives the engagement token
  cpi.OnLevelStart();
  cpi.OnLevelEnd(true);
  EXPECT_TRUE(AttributionSdk::TrackedTokens().empty());
  EXPECT_EQ(analytics->eventQueue.size(), 2u) << "level reports send nothing after the release";
  EXPECT_FALSE(analytics->analyticsSdk) << "the new owner brings the sink";
  EXPECT_EQ(cpi.saveData->levelIndex, 1);
  // Just under the two seconds played, to leave room for rounding in the sum.
  EXPECT_GT(cpi.saveData->totalPlayTime, 1.9);
  EXPECT_NE(StoredRecord().find("\"levelIndex\":1"), std::string::npos);
}

TEST_F(CpiKit, OnItsOwnTheKitSendsItsEventsToTheAnalyticsSdk) {
  CpiTestKit& cpi = MakeKit();
  kit.Frames(1);
  cpi.OnLevelStart();
  cpi.OnLevelEnd(false);
  // Events reach the SDK while frames run, not inside the level calls, so the test steps frames
  // until all four have arrived.
  ASSERT_TRUE(kit.FramesUntil([] { return AnalyticsSdk::EventNames().size() >= 4; }));
  EXPECT_EQ(AnalyticsSdk::EventNames(),
            (Names{"vx_first_open", "vx_session_start", AnalyticsSdk::EventLevelStart, AnalyticsSdk::EventLevelEnd}));
  auto lines = kittest::ReadLines(kit.dir.path() / AnalyticsSdk::kLogFileName);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("level_index"), std::string::npos) << lines[2];
}

TEST_F(CpiKit, TheLauncherCreatesOneKitFromItsTemplate) {
  auto& scene = kit.engine->scene();
  scene.CreateGameObject("Launcher").AddComponent<CpiTestKitLauncher>();
  // The second launcher must notice the first one's kit. Otherwise two kits would both count time
  // and write the same record.
  scene.CreateGameObject("Launcher2").AddComponent<CpiTestKitLauncher>();
  kit.Frames(1);
  auto kits = scene.FindObjectsOfType<CpiTestKit>();
  ASSERT_EQ(kits.size(), 1u);
  EXPECT_TRUE(kits[0]->attributionWrapper) << "the template wires the attribution wrapper";
  EXPECT_EQ(kits[0]->state, CpiTestKit::State::Ready);
  EXPECT_EQ(log.CountAt(LogLevel::Error), 0);
}

}  // namespace
