#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "kit/ads/AdService.h"
#include "kit/analytics/AdKeys.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/system/DeviceStatus.h"
#include "support/EngineFixture.h"

namespace kittest {

/// Ad units for tests; an empty text switches that kind off.
class TestAdKeys : public Vexlo::HyperCasual::AdKeys {
 public:
  std::string interstitial = "inter-unit", rewarded = "rewarded-unit", banner = "banner-unit";
  Key InterstitialAdUnitId() const override { return interstitial; }
  Key RewardedAdUnitId() const override { return rewarded; }
  Key BannerAdUnitId() const override { return banner; }
};

/// An ad service over the simulated network, with the analytics queue kept
/// (no sink), so a test reads every event the service queued.
class AdServiceTest : public testsupport::EngineTest {
 protected:
  using AdService = Vexlo::HyperCasual::AdService;
  using AdMediationSdk = Vexlo::HyperCasual::AdMediationSdk;

  void TearDown() override {
    Vexlo::HyperCasual::DeviceStatus::Reset();
    EngineTest::TearDown();
  }

  /// Starts the service and runs frames until it is ready.
  AdService& Start(Vexlo::HyperCasual::AdSimulationSettings settings = {}) {
    settings.initializeSeconds = 0.1f;
    sdk = &engine().AddSystem<AdMediationSdk>(settings, true);
    auto& root = scene().CreateGameObject("Kit");
    auto& wrapper = root.AddComponent<Vexlo::HyperCasual::AttributionWrapper>();
    analytics = std::make_shared<Vexlo::HyperCasual::Analytics>(engine::Ref<Vexlo::HyperCasual::AttributionWrapper>(wrapper));
    auto& button = scene().CreateGameObject("EmergencyNextButton", &root);
    emergencyButton = &button.AddComponent<engine::Button>();
    ads = &root.AddComponent<AdService>();
    ads->emergencyNextButton = engine::Ref<engine::Button>(*emergencyButton);
    ads->StartRoutine(ads->CoStart({}, analytics, keys));
    for (int i = 0; i < 60 && !ads->ready; ++i) Step();
    EXPECT_TRUE(ads->ready);
    return *ads;
  }
  /// One frame, with the service updated as the system service does.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      if (ads) ads->ManualUpdate();
    }
  }
  void Seconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
  /// Updates until the interstitial is loaded (at most `seconds`).
  bool UntilInterstitialReady(double seconds = 10) {
    for (int i = 0; i < seconds * 60 && !ads->InterstitialReady(); ++i) Step();
    return ads->InterstitialReady();
  }
  engine::RoutineHandle ShowInterstitial(const std::string& placement = "level_end") {
    return ads->StartRoutine(ads->CoShowInterstitial(placement));
  }
  /// Updates while the routine runs (at most `seconds`).
  void RunWhile(const engine::RoutineHandle& handle, double seconds = 30) {
    for (int i = 0; i < seconds * 60 && handle.IsRunning(); ++i) Step();
  }

  /// Names of the queued events, in order.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (auto& e : analytics->eventQueue) names.push_back(e.CustomName().value_or("?"));
    return names;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& e : analytics->eventQueue) n += e.CustomName() == name;
    return n;
  }
  /// The string value of parameter `param` of the last event named `name`.
  std::string StringParam(const std::string& name, const std::string& param) const {
    std::string value;
    for (auto& e : analytics->eventQueue) {
      if (e.CustomName() != name) continue;
      for (auto& p : e.Parameters()) {
        if (p.CustomName() == param) value = p.StringValue();
      }
    }
    return value;
  }

  std::shared_ptr<TestAdKeys> keys = std::make_shared<TestAdKeys>();
  std::shared_ptr<Vexlo::HyperCasual::Analytics> analytics;
  AdMediationSdk* sdk = nullptr;
  AdService* ads = nullptr;
  engine::Button* emergencyButton = nullptr;
};

}  // namespace kittest
