/*
 * Simulates an ad network on the frame loop. Public calls change state or queue a callback with
 * Post, and Advance later moves the clocks on and fires the events. A load waits in units_ until
 * FinishLoad makes it Ready or fails it; Show turns a Ready unit into shown_, which Hide or
 * ReleaseShown ends. Banners use units_ for loading but keep their visible state in banners_.
 * InitializeSdk must be called, and its delay must pass in Advance, before a load can succeed.
 * OnLateUpdate lets the overlay draw the result.
 */
#include "kit/sdk/AdMediationSdk.h"

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "kit/sdk/AdMediationOverlay.h"
#include "engine/core/Time.h"
#include "kit/system/DeviceStatus.h"

namespace Vexlo::HyperCasual {

namespace {
const char* FormatName(AdMediationSdk::Format f) {
  switch (f) {
    case AdMediationSdk::Format::Interstitial: return "INTER";
    case AdMediationSdk::Format::Rewarded: return "REWARDED";
    case AdMediationSdk::Format::Banner: return "BANNER";
  }
  return "?";
}
// A non-zero setting is used as it stands. Otherwise the engine's seed is mixed with a constant,
// so the fill draws repeat from run to run with the same engine seed, yet differ from those of a
// generator seeded with that value directly. Without an engine the base is 1.
std::uint64_t SeedFor(const AdSimulationSettings& s) {
  if (s.seed != 0) return s.seed;
  auto* engine = engine::Engine::TryInstance();
  return (engine ? engine->config().seed : 1) ^ 0x9e3779b97f4a7c15ull;
}
}  // namespace

// random_ is seeded from the member settings_, not the parameter, which has been moved from by
// then. This relies on settings_ being declared before random_ in the class.
AdMediationSdk::AdMediationSdk(AdSimulationSettings settings, bool headless)
    : settings_(std::move(settings)), headless_(headless), random_(SeedFor(settings_)) {}

AdMediationSdk* AdMediationSdk::Find() {
  auto* engine = engine::Engine::TryInstance();
  return engine ? engine->GetSystem<AdMediationSdk>() : nullptr;
}

bool AdMediationSdk::simulatedUser() const { return settings_.autoClose == 1 || (settings_.autoClose == -1 && headless_); }

void AdMediationSdk::InitializeSdk() {
  // A repeated call neither restarts the wait nor initialises twice. Even with a delay of 0 the
  // SDK becomes ready only in the next Advance, so a load made right after this call still fails.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  initializeLeft_ = settings_.initializeSeconds;
  engine::Log::Info("AdMediationSdk: initialising the simulated ad network");
}

SdkConfiguration AdMediationSdk::GetSdkConfiguration() const { return {settings_.countryCode}; }

// Network name and revenue are read from the settings at the time of the call. Queued callbacks
// call this on delivery, so they report the settings of that moment.
AdInfo AdMediationSdk::InfoFor(const std::string& adUnitId, Format format, const std::string& placement) const {
  return {adUnitId, FormatName(format), settings_.networkName, placement, settings_.revenue};
}

// The format's enum value is the array index, so a new format needs a larger loadRequests_ too.
int AdMediationSdk::loadRequests(Format format) const { return loadRequests_[static_cast<int>(format)]; }

// Banners ------------------------------------------------------------------

void AdMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  if (adUnitId.empty()) return;
  // A repeated call finds the same entry: it moves the banner but keeps its background, shown flag
  // and impression count.
  BannerState& b = banners_[adUnitId];
  b.created = true;
  b.position = position;
  Load(adUnitId, Format::Banner);
}

void AdMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) {
  // A colour set before CreateBanner is dropped, since no entry is made here.
  if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.background = color;
}

void AdMediationSdk::ShowBanner(const std::string& adUnitId) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end()) {
    engine::Log::Warning("AdMediationSdk: ShowBanner for a banner that was never created: " + adUnitId);
    return;
  }
  // This only records the wish. The banner counts as visible once it is loaded as well, so show
  // and load may come in either order.
  it->second.shown = true;
}

void AdMediationSdk::HideBanner(const std::string& adUnitId) {
  // The impression clock stops while the banner is hidden and goes on from the same point when it
  // is shown again.
  if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.shown = false;
}

AdMediationSdk::BannerState AdMediationSdk::banner(const std::string& adUnitId) const {
  auto it = banners_.find(adUnitId);
  return it == banners_.end() ? BannerState{} : it->second;
}

// The map is sorted by id, so with several banners this gives the smallest id in string order.
std::string AdMediationSdk::bannerUnit() const { return banners_.empty() ? std::string() : banners_.begin()->first; }

bool AdMediationSdk::AnyBannerShown() const {
  for (auto& [id, b] : banners_) {
    if (b.shown && b.loaded) return true;
  }
  return false;
}

void AdMediationSdk::UserClickBanner(const std::string& adUnitId) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end() || !it->second.shown || !it->second.loaded) return;
  // Only the event is queued; clicksDone stays as it is, so a real tap does not use up a simulated
  // click.
  Post([this, adUnitId] {
    Banner.OnAdClickedEvent.Invoke("banner clicked", adUnitId, InfoFor(adUnitId, Format::Banner, {}));
  });
}

// Full-screen ads ------------------------------------------------------------

void AdMediationSdk::LoadInterstitial(const std::string& adUnitId) { Load(adUnitId, Format::Interstitial); }
void AdMediationSdk::LoadRewardedAd(const std::string& adUnitId) { Load(adUnitId, Format::Rewarded); }

// The format is compared too, because units_ is keyed by id alone: an id last loaded as a rewarded
// ad is not a ready interstitial.
bool AdMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
  auto it = units_.find(adUnitId);
  return it != units_.end() && it->second.format == Format::Interstitial && it->second.state == Unit::State::Ready;
}
bool AdMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
  auto it = units_.find(adUnitId);
  return it != units_.end() && it->second.format == Format::Rewarded && it->second.state == Unit::State::Ready;
}

void AdMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
  Show(adUnitId, Format::Interstitial, placement);
}
void AdMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
  Show(adUnitId, Format::Rewarded, placement);
}

void AdMediationSdk::Load(const std::string& adUnitId, Format format) {
  // Counted before any test, so failed and ignored requests are included.
  ++loadRequests_[static_cast<int>(format)];
  // Everything is captured by value, as the callback runs in a later Advance, when the caller's
  // strings may be gone.
  auto fail = [this, adUnitId, format](int code, std::string message) {
    Post([this, adUnitId, format, code, message] {
      AdErrorInfo error{code, message};
      if (format == Format::Banner) {
        Banner.OnAdLoadFailedEvent.Invoke("banner load failed", adUnitId, error);
      } else {
        EventsOf(format).OnAdLoadFailedEvent.Invoke("ad load failed", adUnitId, error);
      }
    });
  };
  if (adUnitId.empty()) return fail(-1, "empty ad unit id");
  // These two failures return before a unit is made, so nothing retries them; the caller has to
  // ask again.
  if (!initialized_) return fail(-1, "the SDK is not initialised");
  Unit& unit = units_[adUnitId];
  unit.format = format;
  // A load while one is under way or an ad is ready is not a new request, as
  // with the real SDK; the next ad may load while one is on screen.
  if (unit.state == Unit::State::Loading || unit.state == Unit::State::Ready) return;
  // An Idle or a Showing unit gets here. A Showing unit loses that state while its ad is still on
  // screen, which ReleaseShown takes into account.
  unit.state = Unit::State::Loading;
  unit.loadLeft = settings_.loadLatencySeconds;
}

// Runs inside Advance, so it fires its events directly instead of posting them. The unit's state
// is settled before each event, so a handler may call Load or Show at once and find it up to date.
void AdMediationSdk::FinishLoad(const std::string& adUnitId, Unit& unit) {
  // One count covers every format, and a load that fails for lack of network uses it up too. With
  // failLoads at 2, the first two answers fail and the third goes on to the fill draw.
  ++loadsDone_;
  int code = 0;
  std::string message;
  if (!DeviceStatus::IsNetworkReachable()) {
    code = kNoNetwork;
    message = "No network connection";
  } else if (loadsDone_ <= settings_.failLoads) {
    code = kNoFill;
    // The draw lies in [0, 1), so a rate of 0 never fills; at 0.25 a draw of 0.2 fills and 0.3
    // does not. The branches above take no draw, so they leave the random sequence where it was.
    message = "Simulated load failure";
  } else if (std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) >= settings_.fillRate) {
    code = kNoFill;
    message = "No fill";
  }
  const Format format = unit.format;
  if (code != 0) {
    unit.state = Unit::State::Idle;
    if (format == Format::Banner) {
      // A banner retries by itself, as the real SDK's banner does.
      unit.state = Unit::State::Loading;
      // The floor of one second keeps a zero latency from retrying in every frame: latencies of 0
      // and 1 both wait 5 seconds, a latency of 2 waits 10.
      unit.loadLeft = std::max(settings_.loadLatencySeconds, 1.0f) * 5;
    }
    AdErrorInfo error{code, message};
    if (format == Format::Banner) {
      Banner.OnAdLoadFailedEvent.Invoke("banner load failed", adUnitId, error);
    } else {
      EventsOf(format).OnAdLoadFailedEvent.Invoke("ad load failed", adUnitId, error);
    }
    return;
  }
  unit.state = Unit::State::Ready;
  AdInfo info = InfoFor(adUnitId, format, {});
  if (format == Format::Banner) {
    BannerState& b = banners_[adUnitId];
    // Nothing clears this flag, and the banner's unit stays Ready, so later loads of the same
    // banner are ignored.
    b.loaded = true;
    Banner.OnAdLoadedEvent.Invoke("banner loaded", adUnitId, info);
  } else {
    EventsOf(format).OnAdLoadedEvent.Invoke("ad loaded", adUnitId, info);
  }
}

void AdMediationSdk::Show(const std::string& adUnitId, Format format, const std::string& placement) {
  // Refused shows count as well, which matters for failDisplays below.
  ++showRequests_;
  auto failDisplay = [this, adUnitId, format, placement](int code, std::string message) {
    Post([this, adUnitId, format, placement, code, message] {
      EventsOf(format).OnAdDisplayFailedEvent.Invoke("ad display failed", adUnitId, AdErrorInfo{code, message},
                                                     InfoFor(adUnitId, format, placement));
    });
  };
  if (shown_) {
    // Only a stuck ad whose countdown has ended gives way; before that, it blocks other ads like
    // an ordinary one.
    if (!(settings_.neverEnds && shown_->finished)) return failDisplay(kDisplayFailed, "another ad is showing");
    // A stuck ad gives way to the new one, silently, as it never reported anything.
    ReleaseShown();
  }
  auto it = units_.find(adUnitId);
  // A refusal here leaves the unit alone, so a load under way still finishes.
  if (it == units_.end() || it->second.format != format || it->second.state != Unit::State::Ready) {
    return failDisplay(kAdNotReady, "the ad is not ready");
  }
  Unit& unit = it->second;
  // With failDisplays at 2, if the first call was refused as not ready, only the second fails here
  // and the third can show.
  if (showRequests_ <= settings_.failDisplays) {
    unit.state = Unit::State::Idle;  // a failed display uses the ad up
    return failDisplay(kDisplayFailed, "Simulated display failure");
  }
  unit.state = Unit::State::Showing;
  // The ad occupies the screen from this moment, although its displayed event comes with the next
  // Advance, which also starts its countdown.
  shown_ = ShownAd{format, adUnitId, placement};
  engine::Log::Info(std::string("AdMediationSdk: showing ") + (format == Format::Rewarded ? "a rewarded" : "an interstitial") +
                    " ad, placement \"" + placement + "\"");
  // Both events share one callback, so the revenue event follows the displayed event with no other
  // queued callback between them.
  Post([this, adUnitId, format, placement] {
    AdInfo info = InfoFor(adUnitId, format, placement);
    EventsOf(format).OnAdDisplayedEvent.Invoke("ad displayed", adUnitId, info);
    EventsOf(format).OnAdRevenuePaidEvent.Invoke("ad revenue paid", adUnitId, info);
  });
}

float AdMediationSdk::countdown() const {
  if (!shown_) return 0;
  // A stuck ad's elapsed time runs past the countdown, so the result is held at 0: 3 seconds minus
  // 3.5 gives 0, not -0.5.
  return std::max(0.0f, settings_.adSeconds - static_cast<float>(shown_->elapsed));
}

void AdMediationSdk::Hide() {
  // Needs a shown ad. The copy is taken first because ReleaseShown empties shown_, while the
  // queued event still needs the ad's id and placement.
  ShownAd ad = *shown_;
  ReleaseShown();
  Post([this, ad] { EventsOf(ad.format).OnAdHiddenEvent.Invoke("ad hidden", ad.adUnitId, InfoFor(ad.adUnitId, ad.format, ad.placement)); });
}

void AdMediationSdk::ReleaseShown() {
  Unit& unit = units_[shown_->adUnitId];
  // If the next ad for this id was requested during the show, the unit is already Loading or
  // Ready; setting it to Idle then would throw that load away.
  if (unit.state == Unit::State::Showing) unit.state = Unit::State::Idle;
  shown_.reset();
}

void AdMediationSdk::UserClose() {
  if (shown_ && shown_->closable) Hide();
}

void AdMediationSdk::UserClick() {
  if (!shown_) return;
  ShownAd ad = *shown_;
  Post([this, ad] { EventsOf(ad.format).OnAdClickedEvent.Invoke("ad clicked", ad.adUnitId, InfoFor(ad.adUnitId, ad.format, ad.placement)); });
}

void AdMediationSdk::UserBack() {
  // An ordinary ad, or a stuck one still counting down, ignores the key.
  if (!shown_ || !(settings_.neverEnds && shown_->finished)) return;
  engine::Log::Warning("AdMediationSdk: the stuck ad was dismissed with the back key; no callback follows");
  ReleaseShown();
}

void AdMediationSdk::ShowMediationDebugger() {
  // The text is both the screen's title and the open flag, so opening one debugger replaces the
  // other.
  debugger_ = "Mediation Debugger";
  engine::Log::Info("AdMediationSdk: Mediation Debugger opened");
}
void AdMediationSdk::ShowCreativeDebugger() {
  debugger_ = "Creative Debugger";
  engine::Log::Info("AdMediationSdk: Creative Debugger opened");
}

// Simulation -----------------------------------------------------------------

void AdMediationSdk::Advance(double seconds) {
  if (seconds < 0) seconds = 0;
  if (initializing_) {
    // Initialisation comes before the queue, so a callback delivered in this same step can already
    // load successfully.
    initializeLeft_ -= seconds;
    if (initializeLeft_ <= 0) {
      initializing_ = false;
      initialized_ = true;
      engine::Log::Info("AdMediationSdk: initialised, country " + settings_.countryCode);
    }
  }
  // Calls made since the last frame answer first, in call order.
  while (!due_.empty()) {
    // The callback is taken off the queue before it runs, because it may post more; those are
    // delivered in this same loop.
    auto callback = std::move(due_.front());
    due_.pop_front();
    callback();
  }

  // Handlers may add units during the loop. Insertion leaves std::map iterators valid, and a new
  // unit whose id sorts later is still visited in this pass.
  for (auto& [id, unit] : units_) {
    if (unit.state != Unit::State::Loading) continue;
    unit.loadLeft -= seconds;
    if (unit.loadLeft <= 0) FinishLoad(id, unit);
  }

  for (auto& [id, b] : banners_) {
    if (!b.shown || !b.loaded) continue;
    // The first impression is reported as soon as the banner is visible, with its clock at 0; this
    // step's time is not added to it.
    const bool first = b.impressions == 0;
    if (!first) b.impressionTime += seconds;
    if (first || b.impressionTime >= settings_.bannerRefreshSeconds) {
      ++b.impressions;
      // Time beyond the refresh interval is dropped, so one long step gives at most one
      // impression.
      b.impressionTime = 0;
      b.clicksDone = 0;
      Banner.OnAdRevenuePaidEvent.Invoke("banner revenue paid", id, InfoFor(id, Format::Banner, {}));
    }
    // Clicks fall due at 1.0, 1.5, 2.0 seconds and so on into the impression. The loop catches up
    // after a long step: with three clicks wanted and 1.6 seconds gone, two are sent.
    while (b.clicksDone < settings_.bannerClicks && b.impressionTime >= 1.0 + 0.5 * b.clicksDone) {
      ++b.clicksDone;
      Banner.OnAdClickedEvent.Invoke("banner clicked", id, InfoFor(id, Format::Banner, {}));
    }
  }

  if (shown_) {
    shown_->elapsed += seconds;
    // This refers into shown_, so after each event below shown_ must be tested before the
    // reference is used again.
    ShownAd& ad = *shown_;
    while (ad.clicksDone < settings_.clicks && ad.elapsed >= 1.0 + 0.5 * ad.clicksDone) {
      ++ad.clicksDone;
      EventsOf(ad.format).OnAdClickedEvent.Invoke("ad clicked", ad.adUnitId, InfoFor(ad.adUnitId, ad.format, ad.placement));
      if (!shown_) return;  // a handler may have ended it
    }
    if (!ad.finished && ad.elapsed >= settings_.adSeconds) {
      // The flags are set before the reward event, so a handler may already close the ad. A stuck
      // rewarded ad pays its reward too, but never becomes closable.
      ad.finished = true;
      ad.closable = !settings_.neverEnds;
      if (ad.format == Format::Rewarded && !ad.rewarded) {
        ad.rewarded = true;
        Rewarded.OnAdReceivedRewardEvent.Invoke("ad reward", ad.adUnitId, InfoFor(ad.adUnitId, ad.format, ad.placement));
        if (!shown_) return;
      }
    }
    if (shown_ && shown_->closable && simulatedUser()) {
      UserClose();
      // UserClose only queues the hidden event. Draining the queue here delivers it in the step
      // that closed the ad, instead of one frame later.
      while (!due_.empty()) {
        auto callback = std::move(due_.front());
        due_.pop_front();
        callback();
      }
    }
  }
  if (!debugger_.empty() && simulatedUser()) CloseDebugger();
}

void AdMediationSdk::OnFrameStart() { Advance(engine::Time::unscaledDeltaTime()); }

void AdMediationSdk::OnLateUpdate() {
  // This governs only the making of the overlay. Once made, it is synced every frame, so it also
  // learns when nothing is shown any more.
  const bool needed = shown_ || AnyBannerShown() || !debugger_.empty();
  if (!overlay_ && needed && !overlayMissing_) {
    auto* engine = engine::Engine::TryInstance();
    if (!engine) return;
    auto result = engine::Instantiate(engine->scene(), AdMediationOverlay::kTemplate);
    AdMediationOverlay* overlay = result.root ? result.root->GetComponent<AdMediationOverlay>() : nullptr;
    if (!overlay) {
      // Logged once; the simulation goes on without pictures.
      engine::Log::Error(std::string("AdMediationSdk: no placeholder overlay at ") + AdMediationOverlay::kTemplate);
      overlayMissing_ = true;
      // Without the component the instantiated object is of no use, so it is removed from the
      // scene instead of staying there.
      if (result.root) engine->scene().Destroy(*result.root);
      return;
    }
    overlay->Bind(*this);
    overlay_ = engine::Ref<AdMediationOverlay>(*overlay);
  }
  if (auto* overlay = overlay_.Get()) overlay->Sync(*this);
}

void AdMediationSdk::OnShutdown() { overlay_.Reset(); }

}  // namespace Vexlo::HyperCasual
