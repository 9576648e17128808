/*
 * Chooses render dpi, anti-aliasing and cascades from measured frame time and puts them in force.
 * TryChangeResolution learns how the frame rate answers to a quality score, weighs a step down, no
 * change and a step up, and draws one at random by weight. TryApplyResolution passes a changed
 * choice to ApplyResolution, which edits a quality tier, sizes the screen and activates the tier;
 * it then stores the outcome and saves. A ResolutionRecord holds references, so writes through it
 * reach the caller's record even though it is passed by value. The physical screen fields must be
 * filled in before any of this runs.
 */
#include "kit/resolution/ResolutionControl.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"

namespace Vexlo::HyperCasual {

namespace {
const char* Flag(bool b) { return b ? "true" : "false"; }

// Candidates whose prediction is not a positive, finite frame rate get no
// weight at all: a steep learnt slope can predict a negative rate for the up
// step, and raising a negative base to an even power would favour it.
float Weight(float base, float power) {
  if (!(base > 0) || !std::isfinite(base)) return 0;
  float w = std::pow(base, power);
  return std::isfinite(w) ? w : 0;
}
}  // namespace

engine::RenderQuality ToRenderQuality(const RenderPipelineAsset& asset) {
  engine::RenderQuality q;
  q.name = asset.name;
  q.renderScale = asset.renderScale;
  q.msaaSamples = asset.msaaSampleCount;
  q.shadowCascades = asset.shadowCascadeCount;
  q.shadowDistance = asset.shadowDistance;
  q.shadowResolution = asset.mainLightShadowmapResolution;
  q.shadows = true;
  return q;
}

ResolutionControl::ResolutionControl(ResolutionSettings& settings) : settings_(&settings) {
  refreshRate = [] { return static_cast<double>(engine::Screen::refreshRate()); };
  uniform = [](float max) { return engine::Random::Range(0.0f, max); };
  activate = [](const RenderPipelineAsset& asset) { engine::QualitySettings::Apply(ToRenderQuality(asset)); };
}

// The remainder takes the sign of x, so both branches move towards positive infinity: 5 gives 8,
// and -5 (remainder -1) gives -4.
int ResolutionControl::RoundUp4(int x) {
  int r = x % 4;
  if (r == 0) return x;
  return r > 0 ? x + (4 - r) : x - r;
}

float ResolutionControl::ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled) {
  const float w = static_cast<float>(physicalWidth);
  const float h = static_cast<float>(physicalHeight);
  // Through the diagonal in inches, as the phone reports its size.
  const float diagonal = std::sqrt(w * w + h * h);
  // The diagonal cancels out, leaving dpi / physicalDpi: 200 asked for on a 400 dpi screen gives
  // 0.5. With an unknown size or dpi the scale stays 1, which also avoids dividing by zero.
  float scale = diagonal > 0 && physicalDpi > 0 ? diagonal / physicalDpi * dpi / diagonal : 1.0f;

  const float shortSide = w < h ? w : h;
  // With a floor of 480, a 720-pixel short side at scale 0.5 would get 360 pixels, so the scale
  // rises to 480/720, about 0.667.
  if (shortSide > 0 && scale * shortSide < static_cast<float>(settings_->minVmin)) {
    scale = static_cast<float>(settings_->minVmin) / shortSide;
  }
  // The cap comes after the floor and wins over it: a 400-pixel short side would need 1.2 to reach
  // 480, but is rendered at its own 400.
  const float renderScale = std::min(scale, 1.0f);

  const float longest = std::max(scale * w, scale * h);
  auto& assets = settings_->urpAssets;
  int found = -1;
  for (int i = 0; i < static_cast<int>(assets.size()); ++i) {
    if (!assets[i]) continue;
    int res = assets[i]->mainLightShadowmapResolution;
    // Takes the smallest shadow map strictly larger than the longest side. With tiers of 1024,
    // 2048 and 4096, a side of 1280 picks 2048, while exactly 2048 picks 4096. Among equal sizes
    // the first in the list wins.
    if (static_cast<float>(res) > longest && (found < 0 || res < assets[found]->mainLightShadowmapResolution)) found = i;
  }
  std::shared_ptr<RenderPipelineAsset> asset;
  if (found >= 0) {
    asset = assets[found];
  } else {
    // No tier is large enough, so the largest one serves; found stays -1 and is reported that way
    // by activeAssetIndex.
    for (auto& candidate : assets) {
      if (candidate && (!asset || candidate->mainLightShadowmapResolution > asset->mainLightShadowmapResolution)) {
        asset = candidate;
      }
    }
  }
  if (!asset) throw std::runtime_error(fmt::format("解像度がありえない: {}", longest));

  if (msaa != 1 && msaa != 2 && msaa != 4) msaa = 1;
  asset->msaaSampleCount = msaa;
  asset->shadowCascadeCount = shadowCascadeEnabled ? 2 : 1;
  asset->shadowDistance =
      shadowDistanceOverride > 0 ? shadowDistanceOverride : settings_->GetShadowDistance(shadowCascadeEnabled);

  // A hair below the product before rounding up, so that a scale such as
  // 480/720 (not exact in binary) gives 480 pixels and not 481.
  auto pixels = [](float product) { return RoundUp4(static_cast<int>(std::ceil(product - 1e-3f))); };
  const int outW = pixels(renderScale * w);
  const int outH = pixels(renderScale * h);

  engine::Log::Info(fmt::format(
      "SetReso: {}x{} physicalDpi={} settingDpi={} {}x{} scale={} shadow={} msaa={} index={} cascadeS={}", outW, outH,
      physicalDpi, dpi, w, h, renderScale, asset->mainLightShadowmapResolution, asset->msaaSampleCount, found,
      Flag(shadowCascadeEnabled)));

  engine::Screen::SetResolution(outW, outH, true);
  // The reduction is already in the screen size set above; a tier scale below 1 would shrink the
  // picture a second time.
  asset->renderScale = 1;
  activeAsset_ = asset;
  activeAssetIndex_ = found;
  if (activate) activate(*asset);
  // The dpi after floor and cap, not the one asked for: 200 on a 400 dpi screen with a 720-pixel
  // short side and a floor of 480 returns about 267. Rounding to multiples of 4 is not counted in.
  return physicalDpi * renderScale;
}

void ResolutionControl::TryApplyResolution(ResolutionRecord record, float newDpi, int newMsaa,
                                           bool newShadowCascadeEnabled, float fps) {
  // Exact float comparison works for an unchanged choice because TryChangeResolution hands back
  // the very value it read from the record.
  if (newDpi == record.urpDpi && newMsaa == record.msaa && newShadowCascadeEnabled == record.shadowCascadeEnabled) {
    return;
  }
  const float oldDpi = record.urpDpi;
  record.urpDpi = ApplyResolution(newDpi, newMsaa, newShadowCascadeEnabled);
  engine::Log::Info(fmt::format("TryApplyResolution: fps={:.2f} dpi: {} -> {} aa: {} -> {} shadow: {} -> {}", fps,
                                oldDpi, record.urpDpi, record.msaa, newMsaa, Flag(record.shadowCascadeEnabled),
                                Flag(newShadowCascadeEnabled)));
  // Stored after the log line has read the old values and before save, so that the saved record
  // matches what was applied.
  record.msaa = newMsaa;
  record.shadowCascadeEnabled = newShadowCascadeEnabled;
  if (save) save();
}

// Spends headroom in a fixed order: dpi in steps of 10% up to the physical dpi, then samples 1, 2,
// 4, then cascades if the settings allow them. At 380 of 400 dpi the step is cut from 418 to 400.
// With nothing left to raise, the arguments come back unchanged.
void ResolutionControl::UpResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const {
  if (dpi < physicalDpi) {
    dpi = std::min(dpi * 1.1f, physicalDpi);
  } else if (msaa < 4) {
    msaa *= 2;
  } else if (!shadowCascadeEnabled && settings_->shadowCascadeEnabled) {
    shadowCascadeEnabled = true;
  }
}

// Gives quality up in the reverse order of UpResolution. Dpi has no lower limit here;
// ApplyResolution holds the minimum.
void ResolutionControl::DownResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const {
  if (shadowCascadeEnabled) {
    shadowCascadeEnabled = false;
  } else if (msaa > 1) {
    msaa /= 2;
  } else {
    dpi = dpi / 1.1f;
  }
}

// One number for all three settings, so that steps of different kinds can be compared. With the
// default tuning, 200 dpi at 4 samples scores 200 * 4^0.125, about 238, and about 250 with
// cascades.
float ResolutionControl::CalcScoreDpi(float dpi, int msaa, bool cascaded) const {
  return std::pow(static_cast<float>(msaa), settings_->resoScoreMsaaPower) * dpi *
         (cascaded ? settings_->resoScoreCascadeFactor : 1.0f);
}

// With the default premium of 0.1 the frame rate dominates: halving fps halves the result, while
// halving the quality score costs only about 7%.
float ResolutionControl::CalcResoScore(float fps, float dpi, int msaa, bool cascaded, float maxFps) const {
  const float score = CalcScoreDpi(dpi, msaa, cascaded);
  return (fps / maxFps) * std::pow(score / physicalDpi, settings_->resolutionPremium);
}

void ResolutionControl::TryChangeResolution(ResolutionRecord record, float avgFrameTime, bool downOnly) {
  // Written as a negation so that NaN is turned away along with zero and negative times.
  if (!(avgFrameTime > 0)) return;
  const ResolutionStep now{record.urpDpi, record.msaa, record.shadowCascadeEnabled};
  const float maxFps = static_cast<float>(refreshRate ? refreshRate() : 60.0);

  // A previous value of zero or less counts as not measured; the display's maximum and the present
  // dpi stand in for it.
  if (record.prevFps <= 0) record.prevFps = maxFps;
  if (record.prevUrpDpi <= 0) record.prevUrpDpi = now.dpi;

  const float fps = 1000.0f / avgFrameTime;
  const float scoreNow = CalcScoreDpi(now.dpi, now.msaa, now.cascaded);
  const float scorePrev = CalcScoreDpi(record.prevUrpDpi, record.prevMsaa, record.prevShadowCascadeEnabled);

  // The slope learns only from steps that raised the score; otherwise it decays.
  float a = record.dFpsPerReso * (1 - settings_->fpsResoRatioUpdate);
  // If fps fell from 60 to 50 while the score rose from 200 to 220, the sample is -0.5 fps per
  // point; at an update weight of 0.5 and an old slope of 0, a becomes -0.25. The test also keeps
  // the divisor above zero.
  if (scoreNow - scorePrev > 0) a += (fps - record.prevFps) / (scoreNow - scorePrev) * settings_->fpsResoRatioUpdate;
  record.dFpsPerReso = a;

  ResolutionStep down = now, up = now;
  DownResolution(down.dpi, down.msaa, down.cascaded);
  UpResolution(up.dpi, up.msaa, up.cascaded);

  auto weightOf = [&](const ResolutionStep& c, bool keep) {
    // Keeping uses the measured rate, the steps a linear forecast: at 50 fps and a slope of -0.25,
    // a step up worth 20 points is expected to run at 45. An up step already at its limit equals
    // now and gets the same weight as keeping.
    const float predicted = keep ? fps : fps + a * (CalcScoreDpi(c.dpi, c.msaa, c.cascaded) - scoreNow);
    // The default power of 16 sharpens the choice: a base of 0.9 weighs only about 0.19 against 1
    // for a base of 1.
    return Weight(CalcResoScore(predicted, c.dpi, c.msaa, c.cascaded, maxFps), settings_->resoScorePower);
  };
  const float wDown = weightOf(down, false);
  const float wKeep = weightOf(now, true);
  const float wUp = weightOf(up, false);
  const float total = wDown + wKeep + wUp;

  ResolutionStep chosen = now;
  if (total > 0 && std::isfinite(total)) {
    const float x = uniform ? uniform(total) : 0.0f;
    // The draw falls into three adjoining ranges. With weights 1, 2 and 1, x below 1 steps down,
    // below 3 keeps, and the rest steps up. The strict comparison stops a draw of 0 from picking a
    // down step of no weight.
    if (x < wDown) {
      chosen = down;
    } else if (x < wDown + wKeep) {
      chosen = now;
    } else if (wUp > 0) {  // a draw at the very top must not pick an up step of no weight
      // With downOnly a winning up step becomes no change instead of a new draw, so the chance of
      // stepping down stays the same.
      chosen = downOnly ? now : up;
    }
  }

  // These describe the settings that were measured, not the ones chosen, and must be set before
  // TryApplyResolution saves the record.
  record.prevFps = fps;
  record.prevUrpDpi = now.dpi;
  record.prevMsaa = now.msaa;
  record.prevShadowCascadeEnabled = now.cascaded;

  TryApplyResolution(record, chosen.dpi, chosen.msaa, chosen.cascaded, fps);
}

// Changes only the distance on the active tier and activates it again, leaving the screen size
// alone. Before the first ApplyResolution there is no tier, and the override simply waits for it.
void ResolutionControl::UpdateShadowDistance(ResolutionRecord record) {
  if (!activeAsset_) return;
  activeAsset_->shadowDistance =
      shadowDistanceOverride > 0 ? shadowDistanceOverride : settings_->GetShadowDistance(record.shadowCascadeEnabled);
  if (activate) activate(*activeAsset_);
}

void ResolutionControl::SetShadowDistanceOverride(ResolutionRecord record, float value) {
  shadowDistanceOverride = value;
  UpdateShadowDistance(record);
}

void ResolutionControl::ClearShadowDistanceOverride(ResolutionRecord record) {
  shadowDistanceOverride = 0;
  UpdateShadowDistance(record);
}

}  // namespace Vexlo::HyperCasual
