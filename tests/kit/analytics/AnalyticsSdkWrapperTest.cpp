/*
 * Runs the real sink against the SDK layer, from its asynchronous dependency check to the records
 * and log lines it produces. Creating a sink begins the check, engine frames move it on, and
 * events are sent once it is ready. SDK settings and records are static, so the fixture resets
 * them around each test, and tests set up the check before creating the sink. Failed starts,
 * dummies and refused names must lose data quietly, without stopping the caller.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AnalyticsSdkWrapper.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/AnalyticsSdk.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::Json;
using engine::LogLevel;
using Param = Analytics::Param;
using sdk::AnalyticsSdk;
using sdk::DependencyStatus;

class SdkSink : public ::testing::Test {
 protected:
  // The SDK state outlives a test, so it is reset on both sides: before, against leftovers, and
  // after, so that changed settings do not leak.
  SdkSink() { AnalyticsSdk::Reset(); }
  ~SdkSink() override { AnalyticsSdk::Reset(); }
  /// Frames until the sink has finished starting.
  void Start(AnalyticsSdkWrapper& sink) { ASSERT_TRUE(kit.FramesUntil([&] { return !sink.Initializing(); }, 200)); }

  kittest::KitEngine kit{false};
  kittest::LogCapture log;
};

TEST_F(SdkSink, StartsAsynchronouslyAndDeliversTheQueueWhenReady) {
  // Must be set before the sink is created, as the check starts with it. Half a second is about 30
  // frames, so the 20 frames below end while it still runs.
  AnalyticsSdk::settings().dependencyCheckSeconds = 0.5;
  Analytics analytics;
  analytics.AddEvent("vx_first_open", {Param("version", "0.1.0")});
  auto sink = std::make_shared<AnalyticsSdkWrapper>(false);
  analytics.SetAnalyticsSdk(sink);
  analytics.AddEvent(Analytics::EventType::LevelStart, {Param("total_play_time", 12.5)});
  EXPECT_TRUE(sink->Initializing());
  kit.Frames(20);  // a third of a second: still checking
  analytics.ManualUpdate();
  EXPECT_TRUE(sink->Initializing());
  EXPECT_TRUE(AnalyticsSdk::Records().empty());

  Start(*sink);
  EXPECT_TRUE(sink->Ready());
  EXPECT_TRUE(log.AnyContaining("Available", LogLevel::Information));
  // Analytics is a local object that no engine frame updates, so the test drives the queue by hand
  // once the sink is ready.
  analytics.ManualUpdate();
  EXPECT_EQ(AnalyticsSdk::EventNames(), (std::vector<std::string>{"vx_first_open", "level_start"}));
}

TEST_F(SdkSink, MapsPredefinedNamesAndTypedParameters) {
  AnalyticsSdkWrapper sink(false);
  Start(sink);
  sink.SendEvent(Analytics::Event(Analytics::EventType::LevelEnd,
                                  {Param(Analytics::ParamType::Index, 4), Param(Analytics::ParamType::LevelName, "L4"),
                                   Param("avg_frame_time", 0.016), Param("level_index", 3)}));
  sink.SendEvent(Analytics::Event(Analytics::EventType::AppOpen));
  ASSERT_EQ(AnalyticsSdk::Records().size(), 2u);
  const Json& end = AnalyticsSdk::Records()[0];
  EXPECT_EQ(end["event"], AnalyticsSdk::EventLevelEnd);
  // Predefined parameter kinds are given snake-case names, custom ones keep their own, and a
  // double is written with the type "float".
  EXPECT_EQ(end["parameters"], Json::parse(R"([
    {"name": "index", "type": "int", "value": 4},
    {"name": "level_name", "type": "string", "value": "L4"},
    {"name": "avg_frame_time", "type": "float", "value": 0.016},
    {"name": "level_index", "type": "int", "value": 3}])"));
  EXPECT_EQ(AnalyticsSdk::Records()[1]["event"], AnalyticsSdk::EventAppOpen);
  EXPECT_TRUE(AnalyticsSdk::Records()[1]["parameters"].empty());
}

TEST_F(SdkSink, WritesOneJsonLinePerEventInTheDataFolder) {
  AnalyticsSdkWrapper sink(false);
  Start(sink);
  sink.SendEvent(Analytics::Event("vx_revenue", {Param("placement", "banner"), Param("revenue", 0.002)}));
  // User properties share the log file with events, one line for each pair, so this adds a second
  // line.
  sink.SendUserProperty({{{"test_group_0", "Se_9"}}});
  auto lines = kittest::ReadLines(kit.dir.path() / AnalyticsSdk::kLogFileName);
  ASSERT_EQ(lines.size(), 2u);
  Json event = Json::parse(lines[0]);
  EXPECT_EQ(event["event"], "vx_revenue");
  // Time and frame vary from run to run, so just their types are checked.
  EXPECT_TRUE(event["time"].is_number());
  EXPECT_TRUE(event["frame"].is_number_integer());
  EXPECT_EQ(event["parameters"][1]["type"], "float");
  Json property = Json::parse(lines[1]);
  EXPECT_EQ(property["userProperty"], "test_group_0");
  EXPECT_EQ(property["value"], "Se_9");
  // The run's report carries the same lines.
  EXPECT_EQ(kit.engine->report()["analytics"], Json::array({event, property}));
}

// Covers both ways to lack a name: a Custom type with no name at all, and a name that is the empty
// string. Neither is reported as an exception.
TEST_F(SdkSink, ACustomEventWithoutANameIsNotSent) {
  AnalyticsSdkWrapper sink(false);
  Start(sink);
  sink.SendEvent(Analytics::Event(Analytics::EventType::Custom));
  sink.SendEvent(Analytics::Event(std::string()));
  EXPECT_TRUE(AnalyticsSdk::Records().empty());
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 0);
}

// One way for the start to fail, and the log level at which it must be reported.
struct StartCase {
  const char* name;
  DependencyStatus status;
  bool checkThrows;
  LogLevel reported;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class FailedStart : public SdkSink, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FailedStart, LeavesTheSinkNotReadyAndTheQueueDrainsIntoNothing) {
  // Both settings go in before the sink is created, because the check reads them as it runs.
  AnalyticsSdk::settings().dependencyStatus = GetParam().status;
  AnalyticsSdk::settings().dependencyCheckThrows = GetParam().checkThrows;
  Analytics analytics;
  analytics.AddEvent("vx_session_start");
  auto sink = std::make_shared<AnalyticsSdkWrapper>(false);
  analytics.SetAnalyticsSdk(sink);
  Start(*sink);
  EXPECT_FALSE(sink->Ready());
  // A failure is reported exactly once. An unavailable status is an error, while a check that
  // throws is logged as an exception.
  EXPECT_EQ(log.CountAt(GetParam().reported), 1);
  analytics.ManualUpdate();
  // The update empties the queue of what was waiting, and an event added afterwards is dropped
  // within the call.
  analytics.AddEvent("vx_level_fail");
  EXPECT_TRUE(analytics.eventQueue.empty());
  EXPECT_TRUE(AnalyticsSdk::Records().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStart,
                         ::testing::Values(StartCase{"Missing", DependencyStatus::UnavailableMissing, false,
                                                     LogLevel::Error},
                                           StartCase{"Updating", DependencyStatus::UnavailableUpdating, false,
                                                     LogLevel::Error},
                                           StartCase{"CheckThrows", DependencyStatus::Available, true,
                                                     LogLevel::Exception}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dummy is neither initializing nor ready from the beginning. That is the same state as a failed
// start, so the queue drops what it is given instead of growing.
TEST_F(SdkSink, ADummyNeverStartsAndSwallowsEverything) {
  Analytics analytics;
  auto dummy = std::make_shared<AnalyticsSdkWrapper>(true);
  EXPECT_FALSE(dummy->Initializing());
  EXPECT_FALSE(dummy->Ready());
  analytics.SetAnalyticsSdk(dummy);
  analytics.SetUserProperty({{"test_group_0", "Se_9"}});
  for (int i = 0; i < 3; ++i) {
    analytics.AddEvent("vx_store_review");
    analytics.ManualUpdate();
    EXPECT_TRUE(analytics.eventQueue.empty());
  }
  // A second of frames gives a wrongly started check time to show itself.
  kit.Frames(60);
  EXPECT_TRUE(AnalyticsSdk::Records().empty());
}

TEST_F(SdkSink, OneRefusedEventOrPropertyDoesNotStopTheOthers) {
  // The SDK throws for these names: one event and the middle one of three properties.
  AnalyticsSdk::settings().failingNames = {"vx_bad", "test_group_1"};
  AnalyticsSdkWrapper sink(false);
  Start(sink);
  sink.SendEvent(Analytics::Event("vx_bad"));
  sink.SendEvent(Analytics::Event("vx_good"));
  sink.SendUserProperty({{{"test_group_0", "a"}, {"test_group_1", "b"}, {"test_group_2", "c"}}});
  // One exception for the event and one for the property. Each property is guarded on its own, so
  // test_group_2 still goes out after test_group_1 fails.
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 2);
  // Records mix events and properties; those with a userProperty key are the properties.
  std::vector<std::string> set;
  for (auto& r : AnalyticsSdk::Records()) {
    if (r.contains("userProperty")) set.push_back(r["userProperty"]);
  }
  EXPECT_EQ(set, (std::vector<std::string>{"test_group_0", "test_group_2"}));
  EXPECT_EQ(AnalyticsSdk::EventNames(), (std::vector<std::string>{"vx_good"}));
}

TEST_F(SdkSink, ASinkDestroyedWhileStartingIsNotTouchedLater) {
  { AnalyticsSdkWrapper sink(false); }
  // The sink is destroyed right after its check began. The frames let a late completion arrive,
  // which must not reach the dead object or raise an exception.
  kit.Frames(60);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 0);
}

}  // namespace

namespace {
// A session of any length: the event log file has every event, memory the recent ones.
TEST_F(SdkSink, MemoryKeepsTheRecentEventsOfALongSession) {
  // Goes past twice the kept number, so old records must have been dropped by the end.
  const std::size_t total = 2 * AnalyticsSdk::kRecordsKept + 10;
  for (std::size_t i = 0; i < total; ++i) {
    AnalyticsSdk::LogEvent("vx_level_end", {sdk::AnalyticsParameter{"n", static_cast<std::int64_t>(i)}});
  }
  const auto& records = AnalyticsSdk::Records();
  // The size may lie anywhere from the kept number up to just below twice that, which leaves room
  // to drop old records in batches rather than one per event.
  EXPECT_GE(records.size(), AnalyticsSdk::kRecordsKept);
  EXPECT_LT(records.size(), 2 * AnalyticsSdk::kRecordsKept);
  // Values count from 0, so the newest is total - 1, and it must be at the back.
  EXPECT_EQ(records.back()["parameters"][0]["value"], static_cast<std::int64_t>(total - 1));
}
}  // namespace
