#pragma once
#include "kit/data/SystemServiceStorage.h"
#include "kit/vibration/IVibrator.h"
#include "kit/vibration/Vibrator.h"

namespace Vexlo::HyperCasual {

/// Vibration behind the user's stored switch (the kit record's
/// vibrationEnabled): what the system service offers the game as IVibrator.
class StoredVibration : public IVibrator {
 public:
  explicit StoredVibration(SystemServiceStorage& storage, Vibrator& vibrator = Vibrator::Instance())
      : storage_(storage), vibrator_(vibrator) {}

  bool HasVibrator() const override { return vibrator_.Enabled(); }
  /// Off until the kit record exists.
  bool VibrationEnabled() const override { return storage_.saveData && storage_.saveData->vibrationEnabled; }
  /// Stored and saved at once.
  void SetEnableVibration(bool enabled) override;
  void VibrateWeak() override {
    if (VibrationEnabled()) vibrator_.VibrateWeak();
  }
  void VibrateStrong() override {
    if (VibrationEnabled()) vibrator_.VibrateStrong();
  }

 private:
  SystemServiceStorage& storage_;
  Vibrator& vibrator_;
};

}  // namespace Vexlo::HyperCasual
