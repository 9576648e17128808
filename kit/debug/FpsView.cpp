/*
 * Smooths frame times into two running means and prints them as frame rates with screen and
 * service readings. Update feeds Sample on every call, and goes on to Refresh, which rebuilds the
 * string, only while the label is visible. Show stores the service before its own Refresh, which
 * dereferences it.
 */
#include "kit/debug/FpsView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "kit/system/SystemService.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(FpsView)

bool FpsView::Visible() const {
  auto* label = text.Get();
  return label && label->enabled();
}

void FpsView::Show(SystemService& service) {
  systemService = engine::Ref<SystemService>(&service);
  text->SetEnabled(true);
  Refresh();
}

void FpsView::Hide() {
  if (auto* label = text.Get()) label->SetEnabled(false);
}

void FpsView::Update() {
  Sample(engine::Time::unscaledDeltaTime());
  if (Visible()) Refresh();
}

void FpsView::Sample(float deltaTime) {
  // A weight outside 0..1 would make the means overshoot or diverge.
  double i = std::clamp(static_cast<double>(interpolation), 0.0, 1.0);
  double dt = deltaTime;
  // Both means start at 0, so the rate reads high at first: with weight 0.05 one 0.02 s frame
  // gives 0.001 s, or 1000 fps.
  frameTime += (dt - frameTime) * i;
  frameTimePowered += i * (std::pow(dt, static_cast<double>(spikePower)) - frameTimePowered);
}

double FpsView::AverageFps() const { return frameTime > 0 ? 1.0 / frameTime : 0.0; }

double FpsView::SpikeFps() const {
  if (frameTimePowered <= 0 || spikePower == 0) return 0.0;
  // The root undoes the power: with spikePower 2, equal shares of 0.01 s and 0.03 s frames give a
  // mean square of 0.0005, root 0.0224, so about 45 fps against an average of 50.
  return 1.0 / std::pow(frameTimePowered, 1.0 / static_cast<double>(spikePower));
}

std::string FpsView::FormatText(double averageFps, double spikeFps, int screenWidth, int screenHeight, float dpi,
                                float interstitialTimer, int msaa, bool shadowCascade) {
  return fmt::format("AVG: {:.1f}\nSPK: {:.1f}\n{:.0f}x{:.0f}({})\nadT: {:.1f}\naa{} cs{}", averageFps, spikeFps,
                     static_cast<double>(screenWidth), static_cast<double>(screenHeight), dpi, interstitialTimer,
                     msaa, shadowCascade ? "1" : "0");
}

void FpsView::Refresh() {
  SystemService& service = *systemService;
  text->SetText(FormatText(AverageFps(), SpikeFps(), engine::Screen::width(), engine::Screen::height(),
                           service.ScreenDpi(), service.InterstitialTimer(), service.MsaaSamples(),
                           service.ShadowCascaded()));
}

}  // namespace Vexlo::HyperCasual
