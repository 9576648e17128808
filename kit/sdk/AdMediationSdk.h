#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "kit/sdk/AdSimulationSettings.h"
#include "kit/sdk/SdkEvent.h"

namespace Vexlo::HyperCasual {
class AdMediationOverlay;
}

namespace Vexlo::HyperCasual {

/// What the SDK tells about an ad in its callbacks.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;  // "INTER", "REWARDED", "BANNER"
  std::string networkName;
  std::string placement;
  double revenue = 0;
};
struct AdErrorInfo {
  int code = 0;
  std::string message;
};
struct SdkConfiguration {
  std::string countryCode;
};
enum class BannerPosition { TopCenter, BottomCenter };

/// The callbacks of one full-screen ad format.
struct FullScreenAdEvents {
  SdkEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
  SdkEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  SdkEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdHiddenEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
  /// Rewarded ads only.
  SdkEvent<const std::string&, const AdInfo&> OnAdReceivedRewardEvent;
};
struct BannerAdEvents {
  SdkEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
  SdkEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
  SdkEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
};

/// Stand-in for the phone's ad-mediation SDK. It simulates an ad network
/// (latency, fill, failures, revenue, clicks, country) as the settings say,
/// and delivers every callback on the frame loop at the start of a frame,
/// never inside the call that caused it, as the real SDK does. The overlay
/// (kit/sdk/AdMediationOverlay) draws what it shows.
class AdMediationSdk : public engine::EngineSystem {
 public:
  enum class Format { Interstitial, Rewarded, Banner };
  /// Error codes the simulated network answers with.
  static constexpr int kNoFill = 204;
  static constexpr int kNoNetwork = -1009;
  static constexpr int kAdNotReady = -24;
  static constexpr int kDisplayFailed = -23;

  explicit AdMediationSdk(AdSimulationSettings settings = {}, bool headless = true);

  /// The running engine's SDK, or null.
  static AdMediationSdk* Find();

  // The SDK's calls.
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  SdkConfiguration GetSdkConfiguration() const;
  void CreateBanner(const std::string& adUnitId, BannerPosition position);
  void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color);
  void ShowBanner(const std::string& adUnitId);
  void HideBanner(const std::string& adUnitId);
  void LoadInterstitial(const std::string& adUnitId);
  bool IsInterstitialReady(const std::string& adUnitId) const;
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {});
  void LoadRewardedAd(const std::string& adUnitId);
  bool IsRewardedAdReady(const std::string& adUnitId) const;
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {});
  void ShowMediationDebugger();
  void ShowCreativeDebugger();

  FullScreenAdEvents Interstitial;
  FullScreenAdEvents Rewarded;
  BannerAdEvents Banner;

  // The simulation.
  AdSimulationSettings& settings() { return settings_; }
  const AdSimulationSettings& settings() const { return settings_; }
  /// Moves the simulated network on by `seconds` and delivers what became due.
  void Advance(double seconds);

  /// The full-screen ad on screen.
  struct ShownAd {
    Format format = Format::Interstitial;
    std::string adUnitId, placement;
    double elapsed = 0;      // seconds since it appeared
    bool finished = false;   // the countdown is over
    bool closable = false;   // the close button is shown
    int clicksDone = 0;
    bool rewarded = false;
  };
  const std::optional<ShownAd>& shownAd() const { return shown_; }
  /// Seconds left on the shown ad's countdown (0 when none).
  float countdown() const;
  /// The user presses the close button; nothing happens while it is not shown.
  void UserClose();
  /// The user taps the shown ad.
  void UserClick();
  /// The phone's back key: a stuck ad disappears without any callback.
  void UserBack();

  struct BannerState {
    bool created = false, loaded = false, shown = false;
    BannerPosition position = BannerPosition::BottomCenter;
    engine::Color background{0, 0, 0, 0};
    double impressionTime = 0;  // seconds into the current impression
    int clicksDone = 0;
    int impressions = 0;
  };
  /// The banner of `adUnitId` (default state when none was created).
  BannerState banner(const std::string& adUnitId) const;
  /// The first created banner's id, or empty.
  std::string bannerUnit() const;
  bool AnyBannerShown() const;
  void UserClickBanner(const std::string& adUnitId);

  /// "Mediation Debugger" or "Creative Debugger" while one is open, else empty.
  const std::string& debuggerScreen() const { return debugger_; }
  void CloseDebugger() { debugger_.clear(); }

  /// How many load requests each format received.
  int loadRequests(Format format) const;
  int showRequests() const { return showRequests_; }
  bool simulatedUser() const;

  // EngineSystem
  const char* systemName() const override { return "AdMediationSdk"; }
  int order() const override { return -900; }
  void OnFrameStart() override;
  /// Keeps the on-screen placeholder in step (made on first need).
  void OnLateUpdate() override;
  void OnShutdown() override;

 private:
  struct Unit {
    Format format = Format::Interstitial;
    enum class State { Idle, Loading, Ready, Showing } state = State::Idle;
    double loadLeft = 0;
  };
  FullScreenAdEvents& EventsOf(Format format) { return format == Format::Rewarded ? Rewarded : Interstitial; }
  void Load(const std::string& adUnitId, Format format);
  void Show(const std::string& adUnitId, Format format, const std::string& placement);
  void FinishLoad(const std::string& adUnitId, Unit& unit);
  AdInfo InfoFor(const std::string& adUnitId, Format format, const std::string& placement) const;
  void Post(std::function<void()> callback) { due_.push_back(std::move(callback)); }
  void Hide();
  void ReleaseShown();

  AdSimulationSettings settings_;
  bool headless_;
  std::mt19937_64 random_;
  bool initializing_ = false, initialized_ = false;
  double initializeLeft_ = 0;
  std::map<std::string, Unit> units_;
  std::map<std::string, BannerState> banners_;
  std::optional<ShownAd> shown_;
  std::deque<std::function<void()>> due_;
  std::string debugger_;
  int loadRequests_[3] = {0, 0, 0};
  int loadsDone_ = 0;
  int showRequests_ = 0;
  engine::Ref<AdMediationOverlay> overlay_;
  bool overlayMissing_ = false;
};

}  // namespace Vexlo::HyperCasual
