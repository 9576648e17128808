#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
}

namespace Vexlo::HyperCasual {

class Analytics;
class AdKeys;
class AdMediationSdk;
class SystemService;
struct AdInfo;
struct AdErrorInfo;

/// Wraps the ad-mediation SDK: keeps one interstitial and one rewarded ad
/// loaded (retrying with a growing pause), shows the bottom banner, shows
/// full-screen ads as routines that end when the ad is closed, offers an
/// emergency button for ads that never report their end, and reports revenue
/// and clicks. Started and updated by the system service; no frame callbacks.
class AdService : public engine::Behaviour {
 public:
  /// Load-timer encoding: above kTimerLimit loaded; (0, kTimerLimit) waiting;
  /// (-kTimerLimit, 0] requested; -kTimerLimit or less parked.
  static constexpr float kTimerLimit = 1e10f;
  static constexpr float kLoaded = std::numeric_limits<float>::max();
  static constexpr float kParked = -std::numeric_limits<float>::max();
  /// The pause before the first (or next) load.
  static constexpr float kLoadSoon = 0.001f;

  AdService();
  ~AdService() override;

  // Scene fields.
  float emergencyNextButtonWaitTime = 5;
  float checkLoadStateInterval = 1;
  /// The full-screen escape button on the kit's overlay canvas, normally hidden.
  engine::Ref<engine::Button> emergencyNextButton;
  REFLECT(emergencyNextButtonWaitTime, checkLoadStateInterval, emergencyNextButton)

  bool Playing() const { return playing_; }
  bool LastAdShown() const { return lastAdShown_; }
  bool LastRewardedReceived() const { return lastRewardedReceived_; }
  bool IsInChina() const { return isInChina_; }

  /// Initialises the SDK and subscribes to it; `ready` once it has finished.
  engine::Routine CoStart(engine::Ref<SystemService> systemService, std::shared_ptr<Analytics> analytics,
                          std::shared_ptr<AdKeys> adKeys);
  void ManualUpdate();
  engine::Routine CoShowInterstitial(std::string placement);
  engine::Routine CoShowRewarded();
  void LoadRewarded();
  void HideBanner() { bannerDisableRequested = true; }
  void ShowMediationDebugger();
  void ShowCreativeDebugger();
  bool RewardedReady() const { return rewardedLoadTimer > kTimerLimit; }
  bool InterstitialReady() const { return interstitialLoadTimer > kTimerLimit; }
  /// The emergency button is shown.
  bool AnyVisible() const;
  /// The emergency button's action: the ad counts as shown and closed.
  void OnEmergencyNextButton();

  // Run-time state.
  engine::Ref<SystemService> systemService;
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<AdKeys> adKeys;
  bool ready = false;
  int interstitialLoadFailCount = 0, rewardedLoadFailCount = 0;
  float interstitialLoadTimer = kParked, rewardedLoadTimer = kParked;
  float loadStateCheckTimer = 0;
  bool bannerDisableRequested = false;
  bool currentBannerClicked = false, currentFullScreenAdClicked = false;

  /// The SDK in use (the running engine's stand-in unless set).
  AdMediationSdk* sdk = nullptr;

  /// One handler on one SDK event, removed with the service.
  struct Subscription;

 private:
  engine::Routine CoInitializeMediationSdk();
  engine::Routine CoWaitAd();
  void SetupMediationSdkCallbacks();
  void SetupBannerCallbacks(const std::string& banner);
  void SetupInterstitialCallbacks();
  void SetupRewardedCallbacks();
  void ProcessMediationSdkConfiguration();
  void RequestInterstitialLoad();
  void RequestRewardedLoad();
  void OnInterstitialLoadFailed();
  void OnRewardedLoadFailed();
  void OnRevenuePaid(const char* placement, const AdInfo& info);
  void OnFullScreenAdClicked(const char* placement);
  void SetEmergencyButtonVisible(bool visible);
  std::string InterstitialUnit() const;
  std::string RewardedUnit() const;
  std::string BannerUnit() const;
  void Unsubscribe();

  bool playing_ = false;
  bool lastAdShown_ = false;
  bool lastRewardedReceived_ = false;
  bool isInChina_ = false;
  std::vector<std::unique_ptr<Subscription>> subscriptions_;
  std::uint64_t bannerLoadedSubscription_ = 0;
  int emergencyListener_ = 0;
};

}  // namespace Vexlo::HyperCasual
