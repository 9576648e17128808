#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kit/debug/DebugText.h"
#include "kit/system/KitOverlays.h"

namespace Vexlo::HyperCasual {

class SystemService;

/// The frame-time overlay: average and spike frame rates, the screen, the
/// render dpi, the interstitial timer and the quality settings in force.
/// It keeps its averages current while hidden, so it is right when shown.
class FpsView : public engine::Behaviour, public IFpsView {
 public:
  engine::Ref<DebugText> text;
  /// The power of the spike mean: the higher, the more the slowest frames count.
  float spikePower = 8;
  /// How much of each new frame time goes into the averages.
  float interpolation = 0.05f;
  REFLECT(text, spikePower, interpolation)

  engine::Ref<SystemService> systemService;
  /// Running mean of the frame time, seconds.
  double frameTime = 0;
  /// Running mean of the frame time to the spikePower.
  double frameTimePowered = 0;

  bool Visible() const override;
  void Show(SystemService& service) override;
  void Hide() override;
  void Update() override;

  /// Takes one frame time into the averages.
  void Sample(float deltaTime);
  /// The averages as frames per second (0 before any frame).
  double AverageFps() const;
  double SpikeFps() const;

  static std::string FormatText(double averageFps, double spikeFps, int screenWidth, int screenHeight, float dpi,
                                float interstitialTimer, int msaa, bool shadowCascade);

 private:
  void Refresh();
};

}  // namespace Vexlo::HyperCasual
