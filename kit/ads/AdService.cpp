/*
 * Drives full-screen and banner ads through two load timers and a few flags that SDK events, the
 * per-frame update and the show routines share. CoStart must finish before ManualUpdate does
 * anything; it waits for the SDK and then subscribes to its events. ManualUpdate counts a timer
 * down, requests the load and polls until the ad is ready, while failure events restart the
 * countdown with a back-off pause. A show routine sets playing_ and waits in CoWaitAd until an
 * event or the emergency button clears it.
 */
#include "kit/ads/AdService.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "kit/analytics/AdKeys.h"
#include "kit/analytics/Analytics.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/SystemService.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(AdService)

/// One handler on one SDK event, removed when the service goes away.
struct AdService::Subscription {
  std::function<void()> remove;
  ~Subscription() {
    if (remove) remove();
  }
};

namespace {
// The handlers capture a bare `this`, so a subscription must not outlive the service; keeping the
// returned owner in subscriptions_ ties the two together.
template <class Event, class Handler>
std::unique_ptr<AdService::Subscription> Subscribe(Event& event, Handler handler, AdMediationSdk* sdk) {
  auto id = event.Add(std::move(handler));
  auto sub = std::make_unique<AdService::Subscription>();
  // The SDK is an engine system and may be gone before the component.
  sub->remove = [&event, id, sdk] {
    if (AdMediationSdk::Find() == sdk) event.Remove(id);
  };
  return sub;
}

// kParked lies below the lower limit and kLoaded above zero, so neither counts as requested. A
// timer at 0 is requested, one at kLoadSoon (0.001) is still counting down.
bool Requested(float timer) { return timer > -AdService::kTimerLimit && timer <= 0; }
bool CountingDownOrRequested(float timer) { return timer > -AdService::kTimerLimit && timer < AdService::kTimerLimit; }
}  // namespace

AdService::AdService() = default;
AdService::~AdService() = default;

// A missing key object or id gives empty text, which the rest of the class reads as "this kind of
// ad is off".
std::string AdService::InterstitialUnit() const {
  return adKeys ? adKeys->InterstitialAdUnitId().value_or("") : std::string();
}
std::string AdService::RewardedUnit() const { return adKeys ? adKeys->RewardedAdUnitId().value_or("") : std::string(); }
std::string AdService::BannerUnit() const { return adKeys ? adKeys->BannerAdUnitId().value_or("") : std::string(); }

bool AdService::AnyVisible() const {
  auto* button = emergencyNextButton.Get();
  return button && button->gameObject().activeSelf();
}

void AdService::SetEmergencyButtonVisible(bool visible) {
  if (auto* button = emergencyNextButton.Get()) button->gameObject().SetActive(visible);
}

// Clearing playing_ ends the loop in CoWaitAd. lastRewardedReceived_ is left alone, so the button
// by itself earns no reward.
void AdService::OnEmergencyNextButton() {
  playing_ = false;
  lastAdShown_ = true;
  SetEmergencyButtonVisible(false);
}

// Start ----------------------------------------------------------------------

engine::Routine AdService::CoStart(engine::Ref<SystemService> service, std::shared_ptr<Analytics> analyticsIn,
                                   std::shared_ptr<AdKeys> keys) {
  // Rewarded ads stay parked until LoadRewarded is called, whereas SetupInterstitialCallbacks
  // starts the interstitial countdown by itself.
  rewardedLoadTimer = kParked;
  loadStateCheckTimer = checkLoadStateInterval;
  systemService = service;
  analytics = std::move(analyticsIn);
  adKeys = std::move(keys);
  if (auto* button = emergencyNextButton.Get()) {
    if (emergencyListener_ != 0) button->onClick.RemoveListener(emergencyListener_);
    // The button may outlive this service, so the listener checks a handle instead of holding
    // `this`.
    engine::Ref<AdService> self(this);
    emergencyListener_ = button->onClick.AddListener([self] {
      if (self) self->OnEmergencyNextButton();
    });
  }
  SetEmergencyButtonVisible(false);
  co_await CoInitializeMediationSdk();
  // Reached even when the SDK is missing or failed to start, so `ready` means finished, not that
  // ads work.
  ready = true;
}

engine::Routine AdService::CoInitializeMediationSdk() {
  if (!sdk) sdk = AdMediationSdk::Find();
  if (!sdk) {
    engine::Log::Error("AdService: no ad-mediation SDK in this build; ads are off");
    co_return;
  }
  bool ok = engine::Guarded(this, "AdService.CoInitializeMediationSdk", [&] { sdk->InitializeSdk(); });
  if (!ok) co_return;
  AdMediationSdk* waitingFor = sdk;
  // There is no time limit: until this turns true CoStart does not finish, and on a first start
  // ManualUpdate keeps returning early.
  std::function<bool()> initialised = [waitingFor] { return waitingFor->IsInitialized(); };
  while (!initialised()) co_await engine::NextFrame();
  engine::Guarded(this, "AdService.CoInitializeMediationSdk", [&] {
    SetupMediationSdkCallbacks();
    ProcessMediationSdkConfiguration();
    if (auto* s = systemService.Get()) s->CheckAttributionNewAttStatus();
  });
}

void AdService::ProcessMediationSdkConfiguration() {
  std::string country = sdk->GetSdkConfiguration().countryCode;
  std::transform(country.begin(), country.end(), country.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // "CHN" does not contain "CN", so each spelling needs its own test; "cn" arrives here as "CN".
  isInChina_ = country.find("CN") != std::string::npos || country.find("CHN") != std::string::npos ||
               country.find("CHINA") != std::string::npos;
}

void AdService::SetupMediationSdkCallbacks() {
  // Dropping the old handlers first keeps a repeated setup from reporting revenue and clicks
  // twice.
  Unsubscribe();
  const std::string banner = BannerUnit();
  if (!banner.empty()) SetupBannerCallbacks(banner);
  if (!InterstitialUnit().empty()) SetupInterstitialCallbacks();
  if (!RewardedUnit().empty()) SetupRewardedCallbacks();
}

void AdService::SetupBannerCallbacks(const std::string& banner) {
  subscriptions_.push_back(Subscribe(
      sdk->Banner.OnAdRevenuePaidEvent,
      [this](const std::string&, const AdInfo& info) {
        // Paid revenue opens a new click window: the sequence click, click, revenue, click reports
        // two clicks.
        currentBannerClicked = false;
        OnRevenuePaid("banner", info);
      },
      sdk));
  subscriptions_.push_back(Subscribe(
      sdk->Banner.OnAdClickedEvent,
      [this](const std::string&, const AdInfo&) {
        if (currentBannerClicked) return;
        currentBannerClicked = true;
        if (analytics) analytics->AddEvent("vx_ad_click", {Analytics::Param("placement", "banner")});
      },
      sdk));
  // Shown on its first load, and from then on until hidden.
  bannerLoadedSubscription_ = sdk->Banner.OnAdLoadedEvent.Add([this](const std::string& id, const AdInfo&) {
    sdk->ShowBanner(id);
    sdk->Banner.OnAdLoadedEvent.Remove(bannerLoadedSubscription_);
    bannerLoadedSubscription_ = 0;
  });
  sdk->CreateBanner(banner, BannerPosition::BottomCenter);
  sdk->SetBannerBackgroundColor(banner, {0.75f, 0.75f, 0.75f, 0.75f});
}

void AdService::SetupInterstitialCallbacks() {
  auto& e = sdk->Interstitial;
  subscriptions_.push_back(Subscribe(
      e.OnAdDisplayFailedEvent,
      [this](const std::string&, const AdErrorInfo&, const AdInfo&) {
        if (analytics) analytics->AddErrorEvent("AddService.InterstitialDisplayFailed");
        interstitialLoadTimer = kLoadSoon;
        playing_ = false;
      },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdHiddenEvent,
      [this](const std::string&, const AdInfo&) {
        interstitialLoadTimer = kLoadSoon;
        playing_ = false;
        lastAdShown_ = true;
      },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdRevenuePaidEvent, [this](const std::string&, const AdInfo& info) { OnRevenuePaid("interstitial", info); },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdLoadFailedEvent, [this](const std::string&, const AdErrorInfo&) { OnInterstitialLoadFailed(); }, sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdClickedEvent, [this](const std::string&, const AdInfo&) { OnFullScreenAdClicked("interstitial"); }, sdk));
  interstitialLoadTimer = kLoadSoon;
}

void AdService::SetupRewardedCallbacks() {
  auto& e = sdk->Rewarded;
  // After a reward the timer parks until LoadRewarded is called; an ad closed without one is
  // replaced at once. CoShowRewarded clears the flag before each show, so it describes the current
  // ad.
  auto afterClose = [this] { rewardedLoadTimer = lastRewardedReceived_ ? kParked : kLoadSoon; };
  subscriptions_.push_back(Subscribe(
      e.OnAdDisplayFailedEvent,
      [this, afterClose](const std::string&, const AdErrorInfo&, const AdInfo&) {
        if (analytics) analytics->AddErrorEvent("AddService.RewardedDisplayFailed");
        playing_ = false;
        afterClose();
      },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdHiddenEvent,
      [this, afterClose](const std::string&, const AdInfo&) {
        playing_ = false;
        lastAdShown_ = true;
        afterClose();
      },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdRevenuePaidEvent, [this](const std::string&, const AdInfo& info) { OnRevenuePaid("rewarded", info); },
      sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdReceivedRewardEvent, [this](const std::string&, const AdInfo&) { lastRewardedReceived_ = true; }, sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdLoadFailedEvent, [this](const std::string&, const AdErrorInfo&) { OnRewardedLoadFailed(); }, sdk));
  subscriptions_.push_back(Subscribe(
      e.OnAdClickedEvent, [this](const std::string&, const AdInfo&) { OnFullScreenAdClicked("rewarded"); }, sdk));
}

void AdService::Unsubscribe() {
  subscriptions_.clear();
  // The banner's load handler is not in subscriptions_, so it is removed by hand, under the same
  // check that the SDK still exists.
  if (bannerLoadedSubscription_ != 0 && sdk && AdMediationSdk::Find() == sdk) {
    sdk->Banner.OnAdLoadedEvent.Remove(bannerLoadedSubscription_);
  }
  bannerLoadedSubscription_ = 0;
}

void AdService::OnRevenuePaid(const char* placement, const AdInfo& info) {
  // The negated comparison drops NaN along with zero and negative revenue.
  if (!(info.revenue > 0) || !analytics) return;
  analytics->AddRevenueEvent(placement, info.revenue, info.networkName, info.adUnitIdentifier, info.placement);
}

void AdService::OnFullScreenAdClicked(const char* placement) {
  // One flag serves both kinds, since playing_ lets only one show run at a time; each show clears
  // it, so an ad reports at most one click.
  if (currentFullScreenAdClicked) return;
  currentFullScreenAdClicked = true;
  if (analytics) analytics->AddEvent("vx_ad_click", {Analytics::Param("placement", placement)});
}

// Loading --------------------------------------------------------------------

void AdService::ManualUpdate() {
  if (!ready) return;
  const float dt = engine::Time::unscaledDeltaTime();

  // Retry pauses count too: after a failed rewarded load the interstitial timer stands still for
  // the whole back-off and the load that follows.
  if (CountingDownOrRequested(rewardedLoadTimer)) {
    // A rewarded load in progress holds the interstitial's back, so the two
    // never load at once.
    if (rewardedLoadTimer > 0) {
      rewardedLoadTimer -= dt;
      if (rewardedLoadTimer <= 0) RequestRewardedLoad();
    }
  } else if (interstitialLoadTimer > 0 && interstitialLoadTimer < kTimerLimit) {
    interstitialLoadTimer -= dt;
    if (interstitialLoadTimer <= 0) RequestInterstitialLoad();
  }

  loadStateCheckTimer -= dt;
  if (loadStateCheckTimer <= 0) {
    // Readiness is polled, not taken from a load event. Only a requested timer can become loaded,
    // so the poll does not override a pause set by a failure; success also resets the back-off.
    if (Requested(rewardedLoadTimer) && sdk) {
      const std::string unit = RewardedUnit();
      if (!unit.empty() && sdk->IsRewardedAdReady(unit)) {
        rewardedLoadTimer = kLoaded;
        rewardedLoadFailCount = 0;
      }
    }
    if (Requested(interstitialLoadTimer) && sdk) {
      const std::string unit = InterstitialUnit();
      if (!unit.empty() && sdk->IsInterstitialReady(unit)) {
        interstitialLoadTimer = kLoaded;
        interstitialLoadFailCount = 0;
      }
    }
    loadStateCheckTimer = checkLoadStateInterval;
  }

  if (bannerDisableRequested && !BannerUnit().empty()) {
    if (sdk) sdk->HideBanner(BannerUnit());
    bannerDisableRequested = false;
  }
}

void AdService::LoadRewarded() {
  // A timer in back-off passes this test, so a call cuts the pause short: 64 seconds left become
  // 0.001.
  if (rewardedLoadTimer > kTimerLimit || Requested(rewardedLoadTimer)) return;
  // With rewarded ads off, a load would never be answered and, as a rewarded
  // load in progress holds interstitial loading back, would stop that too.
  if (RewardedUnit().empty()) return;
  rewardedLoadTimer = kLoadSoon;
}

void AdService::RequestInterstitialLoad() {
  if (!DeviceStatus::IsNetworkReachable()) {
    // While offline the count goes back to 0 and then to 1, so a retry comes about every 2 seconds
    // and the pause does not grow. The rewarded path does the same.
    interstitialLoadFailCount = 0;
    OnInterstitialLoadFailed();
    return;
  }
  if (sdk) sdk->LoadInterstitial(InterstitialUnit());
  interstitialLoadTimer = 0;
}

void AdService::RequestRewardedLoad() {
  if (!DeviceStatus::IsNetworkReachable()) {
    rewardedLoadFailCount = 0;
    OnRewardedLoadFailed();
    return;
  }
  engine::Log::Info("LoadRewarded");
  if (sdk) sdk->LoadRewardedAd(RewardedUnit());
  rewardedLoadTimer = 0;
}

namespace {
// One failure gives 2 seconds, two give 4, and from six on the pause stays at 64.
float BackOff(int failures) { return static_cast<float>(std::pow(2.0, std::min(failures, 6))); }
}  // namespace

void AdService::OnInterstitialLoadFailed() {
  ++interstitialLoadFailCount;
  interstitialLoadTimer = BackOff(interstitialLoadFailCount);
  engine::Log::Info(fmt::format("Interstitial Load Failed: {} t={}", interstitialLoadFailCount, interstitialLoadTimer));
}

void AdService::OnRewardedLoadFailed() {
  ++rewardedLoadFailCount;
  rewardedLoadTimer = BackOff(rewardedLoadFailCount);
  engine::Log::Info(fmt::format("Rewarded Load Failed: {} t={}", rewardedLoadFailCount, rewardedLoadTimer));
}

// Showing --------------------------------------------------------------------

engine::Routine AdService::CoShowInterstitial(std::string placement) {
  // Returning before the reset leaves the result flag of the ad now playing intact.
  if (playing_) co_return;
  lastAdShown_ = false;
  const std::string unit = InterstitialUnit();
  if (!unit.empty()) {
    if (interstitialLoadTimer > kTimerLimit && sdk) {
      currentFullScreenAdClicked = false;
      // Set before the call, so a failure reported from inside ShowInterstitial still ends the
      // wait instead of being overwritten.
      playing_ = true;
      sdk->ShowInterstitial(unit, placement);
      // Taken before the wait: afterwards `this` may be gone, and no member may be touched until
      // the handle has been checked.
      engine::Ref<AdService> self(this);
      co_await CoWaitAd();
      if (!self) co_return;
    } else if (analytics) {
      analytics->AddEvent("vx_interstitial_not_ready");
    }
  }
  SetEmergencyButtonVisible(false);
}

engine::Routine AdService::CoShowRewarded() {
  if (playing_) co_return;
  lastAdShown_ = false;
  lastRewardedReceived_ = false;
  const std::string unit = RewardedUnit();
  // When no ad is loaded the routine ends without waiting, and both result flags stay false.
  if (!unit.empty() && rewardedLoadTimer > kTimerLimit && sdk) {
    currentFullScreenAdClicked = false;
    playing_ = true;
    sdk->ShowRewardedAd(unit);
    engine::Ref<AdService> self(this);
    co_await CoWaitAd();
    if (!self) co_return;
  }
  SetEmergencyButtonVisible(false);
}

engine::Routine AdService::CoWaitAd() {
  // The routine may belong to another component (the system service's pacing);
  // the handle notices if this service is destroyed meanwhile.
  engine::Ref<AdService> self(this);
  float clock = 0;
  while (self && self->playing_) {
    clock += engine::Time::unscaledDeltaTime();
    // The clock adds unscaled time, so the button appears after the default 5 seconds even when
    // the game's time scale is zero.
    if (clock >= emergencyNextButtonWaitTime) SetEmergencyButtonVisible(true);
    co_await engine::NextFrame();
  }
  if (!self) co_return;
  // The ad had the audio device; reopen it as it was so that sound resumes.
  if (auto* audio = engine::AudioSystem::Current()) audio->ResetOutput();
}

void AdService::ShowMediationDebugger() {
  if (sdk) sdk->ShowMediationDebugger();
}
void AdService::ShowCreativeDebugger() {
  if (sdk) sdk->ShowCreativeDebugger();
}

}  // namespace Vexlo::HyperCasual
