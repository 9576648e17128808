/*
 * Checks the event queue that sits between the app and an analytics sink. Events collect while
 * there is no sink or it is still initializing; once that ends, an update sends them in order if
 * the sink is ready and drops them if it is not. The fake sink has its two state flags set by
 * hand, so a test decides when and how the start ends. User properties follow the same wait but
 * are handed over once.
 */
#include <gtest/gtest.h>

#include "kit/analytics/Analytics.h"
#include "kit/analytics/IAnalyticsSdkWrapper.h"
#include "kit/data/KitTestSupport.h"

namespace {
using namespace Vexlo::HyperCasual;
using Param = Analytics::Param;

/// A sink whose start the test finishes by hand.
class FakeSink : public IAnalyticsSdkWrapper {
 public:
  // Begins as a sink that is still starting. Clearing initializing without setting ready stands
  // for a failed start.
  bool initializing = true;
  bool ready = false;
  std::vector<std::string> sent;
  std::vector<Analytics::UserProperty> properties;
  bool Initializing() const override { return initializing; }
  bool Ready() const override { return ready; }
  void SendEvent(const Analytics::Event& event) override {
    // Predefined events have no custom name and are logged as # plus the enum number, so
    // LevelStart shows up as "#1".
    sent.push_back(event.CustomName().value_or("#" + std::to_string(static_cast<int>(event.Type()))));
  }
  void SendUserProperty(const Analytics::UserProperty& p) override { properties.push_back(p); }
};

class Queue : public ::testing::Test {
 protected:
  // Names of the waiting events in queue order; a predefined one shows as a bare "#".
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (auto& e : analytics.eventQueue) names.push_back(e.CustomName().value_or("#"));
    return names;
  }
  Analytics analytics;
  // Shared with the analytics object, so flags changed here after the handover are seen by the
  // queue.
  std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
};

TEST_F(Queue, EventsWaitForTheSinkAndGoOutInOrderOnce) {
  analytics.AddEvent("vx_a");
  analytics.AddEvent(Analytics::EventType::LevelStart, {Param("total_play_time", 1.5)});
  analytics.SetAnalyticsSdk(sink);
  analytics.AddEvent("vx_b");
  analytics.ManualUpdate();
  // An update during initialization neither sends nor drops anything: two events from before the
  // sink and one from after it still wait.
  EXPECT_TRUE(sink->sent.empty());
  EXPECT_EQ(analytics.eventQueue.size(), 3u);

  sink->initializing = false;
  sink->ready = true;
  analytics.ManualUpdate();
  EXPECT_EQ(sink->sent, (std::vector<std::string>{"vx_a", "#1", "vx_b"}));
  EXPECT_TRUE(analytics.eventQueue.empty());

  // From now on each event goes out in the call that queues it.
  analytics.AddEvent("vx_c");
  EXPECT_EQ(sink->sent.back(), "vx_c");
  analytics.ManualUpdate();
  // Three events from the queue plus vx_c make 4; the extra update must not send any of them
  // again.
  EXPECT_EQ(sink->sent.size(), 4u);
}

TEST_F(Queue, ASinkThatNeverBecameReadyDropsEverything) {
  analytics.AddEvent("vx_a");
  analytics.SetUserProperty({{"test_group_0", "Se_9"}});
  analytics.SetAnalyticsSdk(sink);
  sink->initializing = false;  // the start failed
  analytics.ManualUpdate();
  EXPECT_TRUE(analytics.eventQueue.empty());
  // The properties count as sent although the sink received none, so they are not held for later.
  EXPECT_TRUE(analytics.userPropertySent);
  analytics.AddEvent("vx_b");
  EXPECT_TRUE(analytics.eventQueue.empty());
  EXPECT_TRUE(sink->sent.empty());
  EXPECT_TRUE(sink->properties.empty());
}

TEST_F(Queue, UserPropertiesAreHandedOverOncePerRun) {
  analytics.SetUserProperty({{"test_group_0", "Se_9"}, {"test_group_1", ""}});
  analytics.SetAnalyticsSdk(sink);
  EXPECT_TRUE(sink->properties.empty());
  sink->initializing = false;
  sink->ready = true;
  analytics.ManualUpdate();
  ASSERT_EQ(sink->properties.size(), 1u);
  // A pair with an empty value is kept, so both arrive.
  EXPECT_EQ(sink->properties[0].Pairs.size(), 2u);
  // Properties set after the handover do not reach the sink in this run.
  analytics.SetUserProperty({{"test_group_0", "Se_10"}});
  analytics.ManualUpdate();
  EXPECT_EQ(sink->properties.size(), 1u);
}

// The first call queues first_open and session_start, the second just session_start. No sink is
// set, so all three stay in the queue to be inspected.
TEST_F(Queue, InitializeQueuesFirstOpenOnlyOnTheFirstLaunch) {
  SetAppVersion("1.2.3");
  analytics.Initialize(true);
  analytics.Initialize(false);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"vx_first_open", "vx_session_start", "vx_session_start"}));
  for (auto& e : analytics.eventQueue) {
    ASSERT_EQ(e.Parameters().size(), 1u);
    EXPECT_EQ(e.Parameters()[0].CustomName(), "version");
    EXPECT_EQ(e.Parameters()[0].StringValue(), "1.2.3");
  }
}

TEST_F(Queue, ErrorEventCarriesItsMessage) {
  analytics.AddErrorEvent("AddService.InterstitialDisplayFailed");
  ASSERT_EQ(Queued(), (std::vector<std::string>{"vx_error"}));
  auto& p = analytics.eventQueue[0].Parameters();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].CustomName(), "arg");
  EXPECT_EQ(p[0].StringValue(), "AddService.InterstitialDisplayFailed");
}

TEST_F(Queue, ASinkThatThrowsLosesOnlyThatEvent) {
  // Refuses one event by name and records the others through the base class.
  class Throwing : public FakeSink {
   public:
    void SendEvent(const Analytics::Event& event) override {
      if (event.CustomName() == "vx_bad") throw std::runtime_error("refused");
      FakeSink::SendEvent(event);
    }
  };
  kittest::LogCapture log;
  auto throwing = std::make_shared<Throwing>();
  throwing->initializing = false;
  throwing->ready = true;
  analytics.AddEvent("vx_a");
  analytics.AddEvent("vx_bad");
  analytics.AddEvent("vx_c");
  // The sink is ready when it is set, with three events already waiting, so the throw happens in
  // the middle of draining the queue.
  analytics.SetAnalyticsSdk(throwing);
  analytics.ManualUpdate();
  EXPECT_EQ(throwing->sent, (std::vector<std::string>{"vx_a", "vx_c"}));
  // The exception is caught and logged once; it neither escapes ManualUpdate nor keeps vx_c from
  // going out.
  EXPECT_EQ(log.CountAt(engine::LogLevel::Exception), 1);
}

TEST(AnalyticsEvent, OnlyCustomEventsCarryAName) {
  Analytics::Event predefined(Analytics::EventType::LevelEnd);
  EXPECT_EQ(predefined.Type(), Analytics::EventType::LevelEnd);
  EXPECT_FALSE(predefined.CustomName());
  EXPECT_TRUE(predefined.Parameters().empty());
  Analytics::Event custom("vx_store_review");
  EXPECT_EQ(custom.Type(), Analytics::EventType::Custom);
  EXPECT_EQ(custom.CustomName(), "vx_store_review");
}

}  // namespace
