#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Button;
}
namespace Vexlo::HyperCasual {
class VibrationToggleButton;
}

namespace game {

/// The HUD's settings: a button that opens a panel with the sound and the
/// vibration switch. Both live in the kit record, so they outlast the process;
/// the sound switch silences the sound manager's master level.
class SettingsPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> openButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::GameObject> panel;
  /// The kit's icon switch; it serves the sound switch as well.
  engine::Ref<Vexlo::HyperCasual::VibrationToggleButton> soundSwitch;
  engine::Ref<Vexlo::HyperCasual::VibrationToggleButton> vibrationSwitch;
  REFLECT(openButton, closeButton, panel, soundSwitch, vibrationSwitch)

  /// Shows the stored switches and applies the sound switch; the panel starts closed.
  void Init();
  /// Stores what the switches were flipped to.
  void ManualUpdate();
  void Open();
  void Close();
  bool isOpen() const;

 private:
  void ApplySound(bool enabled);

  float soundOnVolume_ = 0;
  bool soundOnVolumeKnown_ = false;
};

}  // namespace game
