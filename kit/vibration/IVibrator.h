#pragma once

namespace Vexlo::HyperCasual {

/// How a game reaches vibration: the device's ability, the user's switch, and
/// the two pulses, which do nothing while the switch is off.
class IVibrator {
 public:
  virtual ~IVibrator() = default;
  virtual bool HasVibrator() const = 0;
  virtual bool VibrationEnabled() const = 0;
  virtual void SetEnableVibration(bool enabled) = 0;
  virtual void VibrateWeak() = 0;
  virtual void VibrateStrong() = 0;
};

}  // namespace Vexlo::HyperCasual
