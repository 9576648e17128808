/*
 * Sets up a simulated phone game around the system service, so tests can drive it frame by frame.
 * SetUp fixes the screen and the simulators' static state, Build wires the scene without starting
 * it, and Start runs ManualStart and then frames until the start routine is done. A test that
 * needs other settings changes them before Build or Start. The remaining helpers advance frames,
 * or read events from the analytics queue, where they stay because the sink is held back.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Preferences.h"
#include "engine/core/Routine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "kit/ads/AdService.h"
#include "kit/analytics/AdKeys.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/analytics/IAnalyticsSdkWrapper.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/resolution/RenderPipelineAsset.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/sdk/AnalyticsSdk.h"
#include "kit/sdk/AttributionSdk.h"
#include "kit/sdk/Haptics.h"
#include "kit/sdk/ReviewSdk.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/SystemService.h"
#include "support/EngineFixture.h"

namespace kittest {

/// The kit scene of a game: the system service with its ad service on the
/// simulated networks, the CPI test kit, a phone screen of 1080 x 1920 at 400 dpi.
class SystemServiceTest : public testsupport::EngineTest {
 protected:
  using SystemService = Vexlo::HyperCasual::SystemService;
  using AdService = Vexlo::HyperCasual::AdService;

  // The SDK simulators keep static state that outlives a test, so it is cleared before anything is
  // built. Width and nativeWidth start equal, so a later change of the width shows that the
  // service rescaled the screen.
  void SetUp() override {
    EngineTest::SetUp();
    Vexlo::HyperCasual::sdk::AnalyticsSdk::Reset();
    Vexlo::HyperCasual::sdk::AttributionSdk::Reset();
    Vexlo::HyperCasual::sdk::Haptics::Reset();
    engine::Screen::State screen;
    screen.width = screen.nativeWidth = 1080;
    screen.height = screen.nativeHeight = 1920;
    screen.dpi = 400;
    screen.refreshRate = 60;
    engine::Screen::Configure(screen);
    // The analytics sink stays starting, so every queued event can be read
    // from the queue; tests of sending set a delay of their own.
    SinkReadyAfter(1e9);
    // Build hands these settings to the ad network, so a test that wants another fill rate or an
    // endless ad sets it before Start. The short times let an interstitial load within a few dozen
    // frames.
    adSettings.initializeSeconds = 0.1f;
    adSettings.loadLatencySeconds = 0.2f;
  }
  void TearDown() override {
    Vexlo::HyperCasual::DeviceStatus::Reset();
    Vexlo::HyperCasual::sdk::AnalyticsSdk::Reset();
    EngineTest::TearDown();
  }

  /// Builds the kit scene (once) without starting it.
  SystemService& Build() {
    // Lets a test call Build, adjust the scene and then call Start, which calls Build again and
    // gets the same service.
    if (service) return *service;
    adSdk = &engine().AddSystem<Vexlo::HyperCasual::AdMediationSdk>(adSettings, true);
    reviewSdk = &engine().AddSystem<Vexlo::HyperCasual::InAppReviewSdk>(reviewSettings, true);
    auto& kit = scene().CreateGameObject("Kit");
    cpiKit = Vexlo::HyperCasual::CpiTestKitLauncher::Launch(scene());
    service = &kit.AddComponent<SystemService>();
    ads = &kit.AddComponent<AdService>();
    auto& button = scene().CreateGameObject("EmergencyNextButton", &kit);
    emergencyButton = &button.AddComponent<engine::Button>();
    ads->emergencyNextButton = engine::Ref<engine::Button>(*emergencyButton);
    levelButtons = &scene().CreateGameObject("LevelButtons", &kit);
    // These references are set from outside and have to be in place before ManualStart runs.
    service->adService = engine::Ref<AdService>(*ads);
    service->levelButtonsRoot = engine::Ref<engine::GameObject>(*levelButtons);
    service->canvasTransform = engine::Ref<engine::Transform>(kit.transform());
    for (const char* tier : {"Vexlo/Quality/UrpAssetLow", "Vexlo/Quality/UrpAssetMedium", "Vexlo/Quality/UrpAssetHigh"}) {
      service->resolutionSettings.urpAssets.push_back(Vexlo::HyperCasual::RenderPipelineAsset::Load(tier));
    }
    return *service;
  }

  /// Starts the service and runs frames until its start routine is done.
  SystemService& Start(Vexlo::HyperCasual::AbTestsBase::ActiveEntries entries = {}) {
    Build();
    service->ManualStart(cpiKit, std::move(entries), [this] { ++groupAssignCalls; });
    // Stops after 120 frames, two seconds at 60 frames per second, so a routine that hangs fails
    // the expectation below instead of blocking the run.
    for (int i = 0; i < 120 && !service->startRoutineDone(); ++i) Frames(1);
    EXPECT_TRUE(service->startRoutineDone());
    return *service;
  }
  static void SinkReadyAfter(double seconds) {
    Vexlo::HyperCasual::sdk::AnalyticsSdk::settings().dependencyCheckSeconds = seconds;
  }
  // Adding 0.5 rounds to the nearest frame, since the cast alone would drop one whenever the
  // product falls just short: 7.9 seconds gives 474 frames.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Gives up silently after the limit, 3600 frames by default, so the caller has to check the
  // outcome itself.
  void RunWhile(const engine::RoutineHandle& handle, double seconds = 60) {
    for (int i = 0; i < seconds * 60 && handle.IsRunning(); ++i) Frames(1);
  }
  // Only starts the routine. The caller has to run frames, usually through RunWhile, before
  // reading LastInterstitialShown.
  engine::RoutineHandle TryShowInterstitial(float interval = 60) {
    return service->StartRoutine(service->CoTryShowInterstitial(interval, "level_end"));
  }
  // The frames spent waiting here also advance the service's own clocks.
  bool UntilInterstitialReady(double seconds = 10) {
    for (int i = 0; i < seconds * 60 && !ads->InterstitialReady(); ++i) Frames(1);
    return ads->InterstitialReady();
  }

  /// Queued (not yet sent) events by name; "#LevelStart"/"#LevelEnd" for the predefined ones.
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (auto& e : service->analytics->eventQueue) names.push_back(NameOf(e));
    return names;
  }
  static std::string NameOf(const Vexlo::HyperCasual::Analytics::Event& e) {
    using T = Vexlo::HyperCasual::Analytics::EventType;
    switch (e.Type()) {
      case T::LevelStart: return "#LevelStart";
      case T::LevelEnd: return "#LevelEnd";
      case T::AppOpen: return "#AppOpen";
      default: return e.CustomName().value_or("?");
    }
  }
  // Returns the latest match, or null if there is none. The pointer refers into the queue, so use
  // it before further events are queued or sent.
  const Vexlo::HyperCasual::Analytics::Event* LastQueued(const std::string& name) const {
    const Vexlo::HyperCasual::Analytics::Event* found = nullptr;
    for (auto& e : service->analytics->eventQueue) {
      if (NameOf(e) == name) found = &e;
    }
    return found;
  }
  static std::vector<std::string> ParamNames(const Vexlo::HyperCasual::Analytics::Event& e) {
    std::vector<std::string> names;
    for (auto& p : e.Parameters()) names.push_back(p.CustomName().value_or("?"));
    return names;
  }
  /// The stored kit record's text.
  static std::string StoredRecord() { return engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData"); }

  Vexlo::HyperCasual::AdSimulationSettings adSettings;
  Vexlo::HyperCasual::ReviewSimulationSettings reviewSettings;
  // These pointers stay null until Build and own nothing: the engine and the scene hold the
  // objects.
  Vexlo::HyperCasual::AdMediationSdk* adSdk = nullptr;
  Vexlo::HyperCasual::InAppReviewSdk* reviewSdk = nullptr;
  Vexlo::HyperCasual::CpiTestKit* cpiKit = nullptr;
  SystemService* service = nullptr;
  AdService* ads = nullptr;
  engine::Button* emergencyButton = nullptr;
  engine::GameObject* levelButtons = nullptr;
  // Counts calls of the callback that Start passes to ManualStart.
  int groupAssignCalls = 0;
};

}  // namespace kittest
