/*
 * Checks the system service from launch to save reset by running simulated frames and reading four
 * outputs: queued events, log lines, the stored record and the simulators' counters. Tests often
 * write the service's timers directly to reach a threshold without playing through the wait, then
 * run a few frames or a routine and look at the result. Most leave the analytics sink unready so
 * that events remain in the queue; those about sending shorten its delay before the service
 * starts. Two parameterised suites cover the level-end reports and the splitting of stack traces.
 */
#include <functional>
#include "SystemServiceFixture.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "support/Clock.h"

using namespace Vexlo::HyperCasual;
using kittest::SystemServiceTest;

namespace {

// Describes one test group. The drawn group is stored as prefix, underscore and value, so prefix
// Se with value 9 becomes Se_9.
std::shared_ptr<const AbTestEntry> Entry(int index, std::string prefix, std::vector<std::string> values) {
  return std::make_shared<const AbTestEntry>(index, std::move(prefix), std::move(values));
}

// Start ------------------------------------------------------------------------

TEST_F(SystemServiceTest, FirstLaunchQueuesItsEventsInOrderAndSendsNoneBeforeTheSinkIsReady) {
  // Replaces the endless delay from SetUp. ManualStart is then called directly instead of through
  // Start, so the queue can be read before any frame has run.
  SinkReadyAfter(0.25);
  Build();
  service->ManualStart(cpiKit, {});
  EXPECT_EQ(Queued(), (std::vector<std::string>{"vx_first_open", "vx_session_start", "vx_first_open"}));
  auto& queue = service->analytics->eventQueue;
  EXPECT_EQ(ParamNames(queue[0]), std::vector<std::string>{"version"});
  EXPECT_EQ(ParamNames(queue[1]), std::vector<std::string>{"version"});
  // Two events share the name vx_first_open and differ only in their parameter: the first carries
  // the version, this one the install time.
  ASSERT_EQ(ParamNames(queue[2]), std::vector<std::string>{"install_time"});
  EXPECT_EQ(queue[2].Parameters()[0].ValueType(), Analytics::ValueType::Int);
  EXPECT_EQ(cpiKit->state, CpiTestKit::State::Released);
  EXPECT_FALSE(cpiKit->analytics);

  // Ads start, then the sink is made and starts its own check.
  for (int i = 0; i < 600 && sdk::AnalyticsSdk::EventNames().empty(); ++i) {
    // Checked on every frame, so a single event sent while the sink is absent or not ready fails
    // the test and names the frame.
    Frames(1);
    if (!service->analyticsSdk || !service->analyticsSdk->Ready()) {
      EXPECT_TRUE(sdk::AnalyticsSdk::EventNames().empty()) << "frame " << testsupport::Clock::frameCount();
    }
  }
  auto sent = sdk::AnalyticsSdk::EventNames();
  // Must come before the resize, which would pad a shorter list with empty names.
  ASSERT_GE(sent.size(), 3u);
  sent.resize(3);  // the banner's first impression follows
  EXPECT_EQ(sent, (std::vector<std::string>{"vx_first_open", "vx_session_start", "vx_first_open"}));
}

TEST_F(SystemServiceTest, ALaterLaunchReportsNoFirstOpen) {
  Start();
  Frames(1);
  std::string stored = StoredRecord();
  ASSERT_FALSE(stored.empty()) << "the first launch wrote its record";
  EXPECT_EQ(CountLines(engine::LogLevel::Error), 0);
  // A new run over the same preferences (both kits' records stay stored).
  scene().Clear();
  // Clearing the scene ended the first service, so the pointer is dropped. The second one is put
  // together by hand because Build would add the ad and review systems to the engine again.
  service = nullptr;
  ASSERT_EQ(StoredRecord(), stored);
  auto& kit = scene().CreateGameObject("Kit2");
  auto* cpi = CpiTestKitLauncher::Launch(scene());
  auto& second = kit.AddComponent<SystemService>();
  second.ManualStart(cpi, {});
  std::vector<std::string> names;
  for (auto& e : second.analytics->eventQueue) names.push_back(NameOf(e));
  // The stored record marks this as a later launch, so both first-open events are absent and only
  // the session start remains.
  EXPECT_EQ(names, std::vector<std::string>{"vx_session_start"});
}

TEST_F(SystemServiceTest, StartSetsTheFrameRateAndAppliesTheStoredResolution) {
  Start();
  EXPECT_EQ(testsupport::Clock::targetFrameRate(), 60);
  EXPECT_TRUE(Logged("SystemService.ManualStart: refreshRate=60"));
  EXPECT_EQ(service->physicalWidth(), 1080);
  EXPECT_EQ(service->physicalHeight(), 1920);
  EXPECT_FLOAT_EQ(service->physicalDpi(), 400);
  // 250 dpi of 400: 675 x 1200, rounded up to multiples of four.
  EXPECT_EQ(engine::Screen::width(), 676);
  EXPECT_EQ(engine::Screen::height(), 1200);
  EXPECT_FLOAT_EQ(service->ScreenDpi(), 250);
  EXPECT_FALSE(service->HasHighPerformance());
}

TEST_F(SystemServiceTest, ADisplayBelowTheDefaultDpiStoresItsOwnDpi) {
  // Changed before Start, because the service takes the physical screen figures while starting.
  engine::Screen::Mutable().dpi = 200;
  Start();
  EXPECT_FLOAT_EQ(service->saveData->urpDpi, 200);
  EXPECT_NE(StoredRecord().find("\"urpDpi\":200"), std::string::npos) << StoredRecord();
  // True here, where the stored dpi equals the display's own, but false in the test above, where
  // 250 dpi is used on a 400 dpi display.
  EXPECT_TRUE(service->HasHighPerformance());
}

TEST_F(SystemServiceTest, NoQualityTiersLeaveTheGameStartingAtTheScreensResolution) {
  // Build runs first so that there is a list to empty; the Build call inside Start then returns
  // this same service and does not refill it.
  Build().resolutionSettings.urpAssets.clear();
  Start();
  EXPECT_TRUE(service->started());
  EXPECT_EQ(engine::Screen::width(), 1080);
  EXPECT_TRUE(Logged("解像度がありえない"));
}

TEST_F(SystemServiceTest, GroupsAreDrawnOnTheFirstLaunchAndReportedAsUserProperties) {
  SinkReadyAfter(0.25);
  // The null entry keeps its place: slot 1 is stored as an empty string and still reported, so
  // later groups keep their numbers.
  Start({Entry(0, "Se", {"9"}), nullptr, Entry(2, "Combo", {"0", "23"})});
  EXPECT_EQ(groupAssignCalls, 1);
  ASSERT_EQ(service->saveData->testGroupValues.size(), 3u);
  EXPECT_EQ(service->saveData->testGroupValues[0], "Se_9");
  EXPECT_EQ(service->saveData->testGroupValues[1], "");
  // Waits up to two seconds for the first record, then another half second so the remaining
  // properties can follow.
  for (int i = 0; i < 120 && sdk::AnalyticsSdk::Records().empty(); ++i) Frames(1);
  Frames(30);
  std::vector<std::string> properties;
  for (auto& r : sdk::AnalyticsSdk::Records()) {
    // The records mix events with user properties, so only entries holding a userProperty key are
    // collected.
    if (r.contains("userProperty")) properties.push_back(r["userProperty"].get<std::string>() + "=" + r["value"].get<std::string>());
  }
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0], "test_group_0=Se_9");
  EXPECT_EQ(properties[1], "test_group_1=");
  // Combo has two possible values and either may be drawn, so only the start of the text is
  // compared.
  EXPECT_EQ(properties[2].rfind("test_group_2=Combo_", 0), 0u);
}

TEST_F(SystemServiceTest, BuildVersionComesFromTheGeneratedResource) {
  Start();
  auto text = engine::Resources::LoadText("Vexlo/buildVersion");
  ASSERT_TRUE(text) << "the build writes assets/Vexlo/buildVersion.txt";
  EXPECT_EQ(service->BuildVersion, std::stoi(*text));
}

TEST_F(SystemServiceTest, NothingRunsBeforeManualStart) {
  Build();
  Seconds(2);
  // Two seconds of frames pass with no save data loaded, so the per-frame code has to cope with
  // its absence without throwing.
  EXPECT_FALSE(service->saveData);
  EXPECT_EQ(service->interstitialTimer, 0);
  EXPECT_EQ(CountLines(engine::LogLevel::Exception), 0);
}

// Clocks -------------------------------------------------------------------------

TEST_F(SystemServiceTest, ClocksStandStillWhileAFullScreenAdPlays) {
  // Keeps the ad on screen until the emergency button is pressed, which gives a ten-second window
  // for watching the clocks.
  adSettings.neverEnds = true;
  Start();
  ASSERT_TRUE(UntilInterstitialReady());
  // Just past the 60-second interval, so the ad may show at once.
  service->interstitialTimer = 61;
  auto show = TryShowInterstitial();
  Frames(2);
  ASSERT_TRUE(service->AdPlaying());
  // Taken once the ad is already playing. The comparisons below are exact, so even one frame's
  // worth of added time would fail them.
  const double play = service->saveData->totalPlayTime;
  const float level = service->levelTime, timer = service->interstitialTimer;
  const int frames = service->levelFrames;
  Seconds(10);
  EXPECT_EQ(service->saveData->totalPlayTime, play);
  EXPECT_EQ(service->levelTime, level);
  EXPECT_EQ(service->levelFrames, frames);
  EXPECT_EQ(service->interstitialTimer, timer);

  // Ends the endless ad from outside, which lets the waiting routine finish and restart the
  // interstitial timer.
  ads->OnEmergencyNextButton();
  RunWhile(show);
  EXPECT_TRUE(service->LastInterstitialShown());
  EXPECT_LT(service->interstitialTimer, 0.1f) << "an escaped ad counts as shown";
  Seconds(1);
  // The clocks resume after the ad and do not make up the ten seconds it covered.
  EXPECT_NEAR(service->saveData->totalPlayTime, play + 1, 0.05);
}

TEST_F(SystemServiceTest, TheFrameStepIsCappedAtTheMaximumTimeStep) {
  Start();
  const double play = service->saveData->totalPlayTime;
  // A frame of two seconds adds only the maximum time step, so a stall does not count as play
  // time.
  engine().Frame(2.0);  // a stall
  EXPECT_NEAR(service->saveData->totalPlayTime - play, testsupport::Clock::maximumDeltaTime(), 1e-6);
}

// Interstitial pacing ------------------------------------------------------------

TEST_F(SystemServiceTest, NoInterstitialInTheFirstSixtySecondsOfARun) {
  Start();
  ASSERT_TRUE(UntilInterstitialReady());
  // Starting and loading take well under ten seconds here, so the timer is still short of 60 after
  // this wait.
  Seconds(50);
  EXPECT_FALSE(service->WillShowInterstitial(60, 0));
  EXPECT_TRUE(Logged("interstitialTimer: "));
  RunWhile(TryShowInterstitial());
  EXPECT_FALSE(service->LastInterstitialShown());
  // Pacing is decided before the ad network is asked, so a refused attempt leaves no show request
  // behind.
  EXPECT_EQ(adSdk->showRequests(), 0);

  // Together with the 50 seconds above this makes at least 61, past the interval.
  Seconds(11);
  EXPECT_TRUE(service->WillShowInterstitial(60, 0));
  RunWhile(TryShowInterstitial());
  EXPECT_TRUE(service->LastInterstitialShown());
  EXPECT_EQ(adSdk->showRequests(), 1);
  EXPECT_LT(service->interstitialTimer, 1);
}

TEST_F(SystemServiceTest, WillShowInterstitialCountsTheAdditionalTime) {
  Start();
  service->interstitialTimer = 50;
  // 50 + 9 = 59 is too early, while 50 + 10 = 60 is enough: reaching the interval exactly counts.
  EXPECT_FALSE(service->WillShowInterstitial(60, 9));
  EXPECT_TRUE(service->WillShowInterstitial(60, 10));
}

TEST_F(SystemServiceTest, AnInterstitialThatWasNotReadyLeavesTheTimerAsItWas) {
  // No ad ever loads. With the timer at 70 the pacing check passes, so the missing ad is the only
  // reason nothing shows.
  adSettings.fillRate = 0;
  Start();
  service->interstitialTimer = 70;
  RunWhile(TryShowInterstitial());
  EXPECT_FALSE(service->LastInterstitialShown());
  // The timer is not restarted by a failed attempt, so the next one need not wait another full
  // interval.
  EXPECT_GE(service->interstitialTimer, 70);
  ASSERT_TRUE(LastQueued("vx_interstitial_not_ready"));
}

TEST_F(SystemServiceTest, StoreReviewAtTwentyMinutesTakesTheInterstitialsPlaceOnce) {
  Start();
  ASSERT_TRUE(UntilInterstitialReady());
  // One second of frames carries this to about 1200.5, so the service's own clock crosses the
  // 1200-second mark.
  service->saveData->totalPlayTime = 1199.5;
  service->interstitialTimer = 100;
  Seconds(1);
  RunWhile(TryShowInterstitial());
  EXPECT_TRUE(Logged("StoreReview: "));
  EXPECT_TRUE(Logged(" >= 1200"));
  EXPECT_EQ(reviewSdk->dialogsShown(), 1);
  EXPECT_EQ(adSdk->showRequests(), 0) << "no interstitial in this call";
  EXPECT_FALSE(service->LastInterstitialShown());
  EXPECT_GE(service->interstitialTimer, 100) << "the timer is left as it was";
  EXPECT_TRUE(service->saveData->reviewRequested);
  EXPECT_NE(StoredRecord().find("\"reviewRequested\":true"), std::string::npos);

  // The stored flag rules out a second review, and the untouched timer is still past 60, so this
  // call goes straight to the ad.
  RunWhile(TryShowInterstitial());
  EXPECT_EQ(reviewSdk->dialogsShown(), 1);
  EXPECT_EQ(adSdk->showRequests(), 1);
  EXPECT_TRUE(service->LastInterstitialShown());
}

TEST_F(SystemServiceTest, BeforeTwentyMinutesThereIsNoReview) {
  Start();
  ASSERT_TRUE(UntilInterstitialReady());
  // The timer allows an ad, and play time stays about 100 seconds below the review mark.
  service->saveData->totalPlayTime = 1100;
  service->interstitialTimer = 100;
  RunWhile(TryShowInterstitial());
  EXPECT_EQ(reviewSdk->dialogsShown(), 0);
  EXPECT_TRUE(service->LastInterstitialShown());
}

// Level reports --------------------------------------------------------------------

TEST_F(SystemServiceTest, AShortLevelChangesNoResolutionAndLogsNothingAtTheNextStart) {
  Start();
  service->OnLevelStart(true);
  Seconds(5);
  // The next level start closes the previous level. Five seconds are too few for a resolution
  // decision, yet both level clocks still return to zero.
  service->OnLevelStart(true);
  EXPECT_FALSE(Logged("LevelStart: t="));
  EXPECT_EQ(service->saveData->prevFps, 0) << "no decision was made";
  EXPECT_EQ(service->levelTime, 0);
  EXPECT_EQ(service->levelFrames, 0);
  auto* e = LastQueued("#LevelStart");
  ASSERT_TRUE(e);
  EXPECT_EQ(ParamNames(*e), std::vector<std::string>{"total_play_time"});
  EXPECT_NEAR(e->Parameters()[0].FloatValue(), service->saveData->totalPlayTime, 1e-9);
}

TEST_F(SystemServiceTest, ALongLevelDecidesOnceWhileRunningAndOnceAtTheNextStart) {
  Start();
  service->OnLevelStart(false);
  // 474 frames, just under the 8-second mark. The 12 frames that follow bring the level clock to
  // 8.1 seconds.
  Seconds(7.9);
  EXPECT_EQ(service->saveData->prevFps, 0);
  Seconds(0.2);  // the level clock passes 8 seconds: a down-or-keep decision
  EXPECT_NEAR(service->saveData->prevFps, 60, 0.5);
  // A measured frame rate cannot be negative, so this value survives only if no further decision
  // overwrites it.
  service->saveData->prevFps = -1;  // mark it
  Seconds(5);
  EXPECT_EQ(service->saveData->prevFps, -1) << "only one decision while the level runs";
  service->OnLevelStart(false);
  EXPECT_NEAR(service->saveData->prevFps, 60, 0.5);
  // 474 + 12 + 300 = 786 frames, which is 13.1 seconds at 60 frames per second.
  EXPECT_TRUE(Logged("LevelStart: t=13.1"));
  EXPECT_TRUE(Logged("avgFrameTime=16.67"));
  EXPECT_EQ(LastQueued("#LevelStart"), nullptr) << "no event when not asked";
}

TEST_F(SystemServiceTest, LevelStartSavesTheRecord) {
  Start();
  // Start has already written a record, so it is removed to prove that the level start writes one
  // itself.
  engine::Preferences::DeleteKey("Vexlo.HyperCasual.SystemService.SaveData");
  service->OnLevelStart(false);
  EXPECT_FALSE(StoredRecord().empty());
}

// One way of ending a level. The event is given as NameOf spells it, so a predefined event starts
// with a hash sign. The log prefix is separate because the past variants log under the same prefix
// as the plain ones.
struct LevelEndCase {
  const char* name;
  std::function<void(SystemService&, bool)> report;
  const char* logPrefix;
  const char* event;
};
class LevelEndTable : public SystemServiceTest, public ::testing::WithParamInterface<LevelEndCase> {};

TEST_P(LevelEndTable, ReportsTheTimingFiguresWithoutResettingOrSaving) {
  const LevelEndCase& c = GetParam();
  Start();
  service->OnLevelStart(false);
  Seconds(3);
  // With the earlier record gone, any text found at the end would have been written by a level-end
  // report.
  engine::Preferences::DeleteKey("Vexlo.HyperCasual.SystemService.SaveData");
  // No frame runs between the two reports, so both describe the same three seconds and the second
  // also shows that the first reset nothing.
  c.report(*service, false);
  EXPECT_TRUE(Logged(std::string(c.logPrefix) + ": t=3.000 avgFrameTime=16.67"));
  EXPECT_EQ(LastQueued(c.event), nullptr) << "no event without sendEvent, the line all the same";

  c.report(*service, true);
  auto* e = LastQueued(c.event);
  ASSERT_TRUE(e);
  EXPECT_EQ(ParamNames(*e), (std::vector<std::string>{"level_time", "avg_frame_time", "total_play_time"}));
  EXPECT_NEAR(e->Parameters()[0].FloatValue(), 3.0, 1e-4);
  // The event carries seconds, about 0.0167, while the log line gives the same average in
  // milliseconds, 16.67.
  EXPECT_NEAR(e->Parameters()[1].FloatValue(), 1.0 / 60, 1e-5) << "seconds per frame";
  EXPECT_NEAR(e->Parameters()[2].FloatValue(), service->saveData->totalPlayTime, 1e-9);
  EXPECT_NEAR(service->levelTime, 3.0f, 1e-4f);
  EXPECT_TRUE(StoredRecord().empty()) << "level ends do not save";
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// contain only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelEndTable,
    ::testing::Values(LevelEndCase{"LevelEnd", [](SystemService& s, bool send) { s.OnLevelEnd(send); }, "LevelEnd", "#LevelEnd"},
                      LevelEndCase{"PastLevelEnd", [](SystemService& s, bool send) { s.OnPastLevelEnd(send); }, "LevelEnd", "vx_past_level_end"},
                      LevelEndCase{"LevelFail", [](SystemService& s, bool send) { s.OnLevelFail(send); }, "LevelFail", "vx_level_fail"},
                      LevelEndCase{"PastLevelFail", [](SystemService& s, bool send) { s.OnPastLevelFail(send); }, "LevelFail", "vx_past_level_fail"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SystemServiceTest, ALevelEndWithNoFrameReportsZeroNotADivisionByZero) {
  Start();
  service->OnLevelStart(false);
  // Called before any frame has run, so both level time and frame count are zero and the average
  // has to be guarded.
  service->OnLevelEnd(true);
  auto* e = LastQueued("#LevelEnd");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Parameters()[1].FloatValue(), 0.0);
  EXPECT_TRUE(Logged("LevelEnd: t=0.000 avgFrameTime=0.00"));
}

// Exceptions -------------------------------------------------------------------------

struct SplitCase {
  // The name labels the test, the trace is the input, and the pieces are the expected result in
  // order.
  const char* name;
  std::string trace;
  std::vector<std::string> pieces;
};
// Needs no engine or scene, because SplitStackTrace is a static function.
class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CutsAtLineFeedsIntoAtMostEightPieces) {
  EXPECT_EQ(SystemService::SplitStackTrace(GetParam().trace), GetParam().pieces);
}

// Builds numbered lines from one index to the other, both included. The flag decides only whether
// the last one ends in a line feed: Lines(1, 2, false) is line1, a feed, then line2.
std::string Lines(int from, int to, bool trailing = true) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line" + std::to_string(i) + (i < to || trailing ? "\n" : "");
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLine", "at Foo()", {"at Foo()"}},
                      SplitCase{"EmptyLinesDropped", "\na\n\n\nb\n", {"a", "b"}},
                      SplitCase{"EightExactly", Lines(1, 8), {"line1", "line2", "line3", "line4", "line5", "line6", "line7", "line8"}},
                      SplitCase{"TwentyLines", Lines(1, 20),
                                {"line1", "line2", "line3", "line4", "line5", "line6", "line7", Lines(8, 20, false)}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SystemServiceTest, ALoggedExceptionBecomesAnEventWithMessageAndEightTraces) {
  Start();
  std::string trace;
  for (int i = 1; i <= 20; ++i) trace += fmt::format("  at Frame{}() in Level.cpp:{}\n", i, i * 10);
  engine::Log::Exception("std::runtime_error: the toilet lid is stuck", trace);
  auto* e = LastQueued("vx_exception");
  ASSERT_TRUE(e);
  EXPECT_EQ(ParamNames(*e), (std::vector<std::string>{"message", "trace1", "trace2", "trace3", "trace4", "trace5",
                                                      "trace6", "trace7", "trace8"}));
  EXPECT_EQ(e->Parameters()[0].StringValue(), "std::runtime_error: the toilet lid is stuck");
  EXPECT_EQ(e->Parameters()[1].StringValue(), "  at Frame1() in Level.cpp:10");
  const std::string& eighth = e->Parameters()[8].StringValue();
  EXPECT_EQ(eighth.rfind("  at Frame8() in Level.cpp:80\n  at Frame9()", 0), 0u);
  EXPECT_EQ(eighth.size(), 99u) << "lines 8 to 20, cut to 99 characters";
  EXPECT_TRUE(Logged("vx_exception: std::runtime_error: the toilet lid is stuck\n\ttrace1:   at Frame1() in Level.cpp:10"));
  // One exception gives one error line, and error lines raise no event, as
  // OtherLogLevelsAreNotReported checks, so a report does not set off another.
  EXPECT_EQ(CountLines(engine::LogLevel::Error), 1);
}

TEST_F(SystemServiceTest, ExceptionsCaughtByTheEngineAreReportedToo) {
  Start();
  struct Throws : engine::Behaviour {
    void Update() override { throw std::logic_error("bad goal"); }
  };
  scene().CreateGameObject("broken").AddComponent<Throws>();
  // The behaviour throws on each update, so two frames give two events: repeats are not merged,
  // and a throwing behaviour goes on being updated.
  Frames(2);
  int reports = 0;
  // Each comparison adds 0 or 1. A predefined event without a custom name compares unequal and
  // adds nothing.
  for (auto& e : service->analytics->eventQueue) reports += e.CustomName() == "vx_exception";
  EXPECT_EQ(reports, 2);
  EXPECT_NE(LastQueued("vx_exception")->Parameters()[0].StringValue().find("bad goal"), std::string::npos);
}

TEST_F(SystemServiceTest, OtherLogLevelsAreNotReported) {
  Start();
  engine::Log::Error("an error");
  engine::Log::Warning("a warning");
  EXPECT_EQ(LastQueued("vx_exception"), nullptr);
}

// Attribution, canvas, vibration, debug hooks ----------------------------------------

TEST_F(SystemServiceTest, AttributionIsReportedOncePerRun) {
  Start();
  auto& wrapper = *service->attributionWrapper;
  AttributionWrapper::AttributionInfo info;
  info.Network = "Organic";
  info.TrackerToken = "abc123";
  wrapper.Attribution = info;
  // The service picks up the new attribution during a frame, not at the assignment.
  Frames(1);
  auto* e = LastQueued("vx_attribution");
  ASSERT_TRUE(e);
  EXPECT_EQ(ParamNames(*e),
            (std::vector<std::string>{"attr_ad_id", "attr_network", "attr_ad_group", "attr_campaign", "attr_creative",
                                      "attr_click_label", "attr_tracker_name", "attr_tracker_token", "attr_cost_type",
                                      "attr_cost_amount", "attr_cost_currency", "attr_fb_install_referrer"}));
  EXPECT_EQ(e->Parameters()[1].StringValue(), "Organic");
  EXPECT_EQ(e->Parameters()[9].ValueType(), Analytics::ValueType::Float);
  EXPECT_EQ(e->Parameters()[9].FloatValue(), 0.0) << "no cost amount: 0";
  EXPECT_TRUE(Logged("[AttributeionInfo]"));
  info.Network = "Changed";
  wrapper.Attribution = info;
  // The changed network gets five frames to be noticed, and the count still has to stay at one.
  Frames(5);
  int count = 0;
  for (auto& q : service->analytics->eventQueue) count += q.CustomName() == "vx_attribution";
  EXPECT_EQ(count, 1);
}

TEST_F(SystemServiceTest, LevelMoveButtonsStartHiddenAndFollowTheDebugSwitch) {
  Start();
  auto& root = *service->levelButtonsRoot;
  EXPECT_FALSE(root.activeSelf());
  service->SetEnableLevelMoveDebug(true);
  EXPECT_TRUE(root.activeSelf());
  service->SetEnableLevelMoveDebug(false);
  EXPECT_FALSE(root.activeSelf());
}

TEST_F(SystemServiceTest, VibrationFollowsTheStoredSwitch) {
  Start();
  EXPECT_TRUE(service->VibrationEnabled());
  EXPECT_TRUE(service->HasVibrator());
  service->SetEnableVibration(false);
  EXPECT_NE(StoredRecord().find("\"vibrationEnabled\":false"), std::string::npos) << "stored at once";
  // Called on the vibrator itself and not through the service, so the switch has to hold on this
  // path too.
  service->Vibrator().VibrateWeak();
  service->Vibrator().VibrateStrong();
  EXPECT_TRUE(sdk::Haptics::Pulses().empty());
  service->SetEnableVibration(true);
  // The process's vibrator allows one pulse per 125 ms of wall time; another test may just have used it.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  service->VibrateStrong();
  ASSERT_EQ(sdk::Haptics::Pulses().size(), 1u);
  // The calls made while vibration was off leave no pulse behind, so this strong one is the only
  // entry.
  EXPECT_EQ(sdk::Haptics::Pulses()[0].milliseconds, 125);
}

TEST_F(SystemServiceTest, ShadowDistanceOverrideAndItsClearing) {
  Start();
  service->SetShadowDistanceOverride(10);
  EXPECT_FLOAT_EQ(service->resolution().activeAsset()->shadowDistance, 10);
  EXPECT_FLOAT_EQ(service->shadowDistanceOverride(), 10);
  service->ClearShadowDistanceOverride();
  // Clearing brings back the active asset's earlier distance, so the override must not lose that
  // value.
  EXPECT_FLOAT_EQ(service->resolution().activeAsset()->shadowDistance, 64);
}

TEST_F(SystemServiceTest, ResetBlocksLaterWrites) {
  Start({Entry(0, "Se", {"9"})});
  service->ResetSaveData();
  // Taken after the reset, which itself still writes a record.
  std::string fresh = StoredRecord();
  // A level start normally saves, as LevelStartSavesTheRecord shows, so unchanged text afterwards
  // means the write was refused.
  service->OnLevelStart(true);
  EXPECT_EQ(StoredRecord(), fresh);
  EXPECT_TRUE(Logged("SaveData has been reseted. REBOOT APPLICATION. Save() is ignored."));
}

}  // namespace
