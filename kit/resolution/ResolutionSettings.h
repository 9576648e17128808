#pragma once
#include <memory>
#include <vector>

#include "engine/core/Reflection.h"
#include "kit/resolution/RenderPipelineAsset.h"

namespace Vexlo::HyperCasual {

/// Tuning of resolution and quality control, held by the system service and
/// set in its scene data.
class ResolutionSettings {
 public:
  /// The quality tiers, told apart by their shadow-map sizes.
  std::vector<std::shared_ptr<RenderPipelineAsset>> urpAssets;
  /// Dpi of a new kit record.
  float defaultUrpDpi = 250;
  /// Exponent of the resolution term of a candidate's weight.
  float resolutionPremium = 0.1f;
  float shadowDistanceCasceded = 256;
  float shadowDistanceNonCasceded = 64;
  /// The shorter screen side is never rendered with fewer pixels than this.
  int minVmin = 480;
  /// Whether stepping up may switch two shadow cascades on.
  bool shadowCascadeEnabled = false;
  /// Level time, in seconds, before a decision is made.
  float resolutionUpdateTimeThreshold = 8;
  /// Weight of a new slope sample in the moving average.
  float fpsResoRatioUpdate = 0.5f;
  float resoScorePower = 16;
  float resoScoreMsaaPower = 0.125f;
  float resoScoreCascadeFactor = 1.05f;

  REFLECT(urpAssets, defaultUrpDpi, resolutionPremium, shadowDistanceCasceded, shadowDistanceNonCasceded, minVmin,
          shadowCascadeEnabled, resolutionUpdateTimeThreshold, fpsResoRatioUpdate, resoScorePower, resoScoreMsaaPower,
          resoScoreCascadeFactor)

  float GetShadowDistance(bool cascaded) const { return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded; }
};

}  // namespace Vexlo::HyperCasual
