#pragma once
#include <functional>
#include <memory>

#include "kit/resolution/ResolutionSettings.h"

namespace engine {
struct RenderQuality;
}

namespace Vexlo::HyperCasual {

/// The renderer's settings for a quality tier.
engine::RenderQuality ToRenderQuality(const RenderPipelineAsset& asset);

/// The resolution fields of the kit record, seen through references so that
/// the control works on the one live record.
struct ResolutionRecord {
  float& urpDpi;
  int& msaa;
  bool& shadowCascadeEnabled;
  float& prevFps;
  float& prevUrpDpi;
  int& prevMsaa;
  bool& prevShadowCascadeEnabled;
  float& dFpsPerReso;

  template <class Record>
  static ResolutionRecord Of(Record& r) {
    return {r.urpDpi, r.msaa, r.shadowCascadeEnabled, r.prevFps, r.prevUrpDpi, r.prevMsaa, r.prevShadowCascadeEnabled,
            r.dFpsPerReso};
  }
};

/// Quality settings one step away from others: render dpi, anti-aliasing
/// samples and the two-cascade flag.
struct ResolutionStep {
  float dpi = 0;
  int msaa = 1;
  bool cascaded = false;
  friend bool operator==(const ResolutionStep&, const ResolutionStep&) = default;
};

/// Resolution and quality control: applies render dpi, anti-aliasing and
/// cascades to the renderer, and after long enough levels steps them down,
/// keeps or steps them up from the measured frame time.
class ResolutionControl {
 public:
  explicit ResolutionControl(ResolutionSettings& settings);

  ResolutionSettings& settings() { return *settings_; }
  const ResolutionSettings& settings() const { return *settings_; }

  /// The physical screen, read once at start.
  int physicalWidth = 0, physicalHeight = 0;
  float physicalDpi = 0;
  /// Above 0: the shadow distance in force whatever the cascades (a debug override).
  float shadowDistanceOverride = 0;

  /// The display's refresh rate in Hz (the screen's, unless replaced).
  std::function<double()> refreshRate;
  /// A uniform number in [0, max] (the engine's random stream, unless replaced).
  std::function<float(float max)> uniform;
  /// Makes a tier the renderer's active settings (the engine's quality
  /// settings, unless replaced).
  std::function<void(const RenderPipelineAsset&)> activate;
  /// Writes the kit record.
  std::function<void()> save;

  /// Applies the settings to the renderer and the screen; returns the dpi in
  /// force. Throws std::runtime_error when there is no quality tier at all.
  float ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled);
  /// Applies and stores the settings unless they are the stored ones.
  void TryApplyResolution(ResolutionRecord record, float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps);
  /// One decision from the average frame time in milliseconds.
  void TryChangeResolution(ResolutionRecord record, float avgFrameTime, bool downOnly);
  void UpResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const;
  void DownResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const;

  void SetShadowDistanceOverride(ResolutionRecord record, float value);
  void ClearShadowDistanceOverride(ResolutionRecord record);

  float CalcScoreDpi(float dpi, int msaa, bool cascaded) const;
  /// Selection base of settings predicted to run at `fps`.
  float CalcResoScore(float fps, float dpi, int msaa, bool cascaded, float maxFps) const;

  static int RoundUp4(int x);

  /// The tier made active by the last ApplyResolution (null before).
  const std::shared_ptr<RenderPipelineAsset>& activeAsset() const { return activeAsset_; }
  /// The index of that tier, -1 when the largest was taken as the fallback.
  int activeAssetIndex() const { return activeAssetIndex_; }

 private:
  void UpdateShadowDistance(ResolutionRecord record);

  ResolutionSettings* settings_;
  std::shared_ptr<RenderPipelineAsset> activeAsset_;
  int activeAssetIndex_ = -1;
};

}  // namespace Vexlo::HyperCasual
