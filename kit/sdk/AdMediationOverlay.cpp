/*
 * Mirrors the ad SDK's state into scene widgets and sends taps back to it. Bind connects the
 * buttons once; Sync copies the current ad, banner and debugger state into the widgets. The
 * overlay keeps no ad state of its own, so the effect of a tap appears with the next Sync.
 */
#include "kit/sdk/AdMediationOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/sdk/AdMediationSdk.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(AdMediationOverlay)

namespace {
// Writes only on a real change, so repeated Sync calls do not activate objects again; an unset
// reference is skipped.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (auto* o = object.Get(); o && o->activeSelf() != active) o->SetActive(active);
}
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (auto* l = label.Get(); l && l->text != text) l->text = text;
}
void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (auto* b = button.Get()) b->onClick.AddListener(std::move(action));
}
}  // namespace

void AdMediationOverlay::Bind(AdMediationSdk& sdk) {
  // Listeners add up, so a second binding would make one tap act twice.
  if (bound_) return;
  bound_ = true;
  // The SDK is an engine system and outlives every scene object.
  AdMediationSdk* s = &sdk;
  OnClick(closeButton, [s] { s->UserClose(); });
  OnClick(adBody, [s] { s->UserClick(); });
  // The unit is looked up at the moment of the tap, so the click goes to the banner current then,
  // not at binding.
  OnClick(bannerButton, [s] { s->UserClickBanner(s->bannerUnit()); });
  OnClick(debuggerClose, [s] { s->CloseDebugger(); });
}

void AdMediationOverlay::Sync(const AdMediationSdk& sdk) {
  const auto& ad = sdk.shownAd();
  SetActive(fullScreen, ad.has_value());
  if (ad) {
    const bool rewarded = ad->format == AdMediationSdk::Format::Rewarded;
    SetText(title, rewarded ? "Simulated rewarded ad" : "Simulated interstitial ad");
    SetText(detail, ad->placement.empty() ? ad->adUnitId : ad->adUnitId + "  ·  " + ad->placement);
    std::string state;
    if (!ad->finished) {
      // Rounded up so that 2.1 s reads 3 and the display does not reach 0 while time remains.
      state = fmt::format("{} {}", rewarded ? "Reward in" : "Closes in",
                          static_cast<int>(std::ceil(sdk.countdown())));
    } else if (!ad->closable) {
      // The countdown has finished but the ad may still not be closed, so the close button stays
      // hidden as well.
      state = "This ad never ends";
    } else {
      state = rewarded ? "Reward granted" : "";
    }
    SetText(countdown, state);
    if (auto* b = closeButton.Get(); b && b->gameObject().activeSelf() != ad->closable) {
      b->gameObject().SetActive(ad->closable);
    }
  }

  const std::string unit = sdk.bannerUnit();
  const bool bannerShown = sdk.AnyBannerShown();
  SetActive(banner, bannerShown);
  // The banner's background is read only while a banner is shown; otherwise unit may not name one.
  if (bannerShown) {
    if (auto* bg = bannerBackground.Get()) bg->color = sdk.banner(unit).background;
  }

  const bool debuggerOpen = !sdk.debuggerScreen().empty();
  SetActive(debugger, debuggerOpen);
  if (debuggerOpen) {
    // The fill rate is a fraction, so 0.85 is printed as 85%.
    SetText(debuggerText, fmt::format("{}\n\nSimulated network \"{}\"\ncountry {}\nfill rate {:.0f}%",
                                      sdk.debuggerScreen(), sdk.settings().networkName,
                                      sdk.GetSdkConfiguration().countryCode, sdk.settings().fillRate * 100));
  }
}

}  // namespace Vexlo::HyperCasual
