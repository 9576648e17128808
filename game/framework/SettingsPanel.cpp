/*
 * Connects the settings buttons and switches to the stored record and to the sound level. Init
 * comes first: it hooks up the buttons and feeds the stored values to the switches. After that
 * ManualUpdate polls the switches for clicks and passes changes on, with sound changes also going
 * through ApplySound.
 */
#include "game/framework/SettingsPanel.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/framework/GameManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/system/SystemService.h"
#include "kit/ui/VibrationToggleButton.h"

namespace game {

REGISTER_COMPONENT(SettingsPanel)

namespace {
Vexlo::HyperCasual::SystemService* Service() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->SystemService() : nullptr;
}
}  // namespace

void SettingsPanel::Init() {
  // The listeners hold a checked reference, so a click after the component is gone does nothing.
  engine::Ref<SettingsPanel> self(this);
  if (openButton) openButton->onClick.AddListener([self] { if (self) self->Open(); });
  if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->Close(); });
  // Comes before the record check, so the panel starts closed even when there is no record.
  Close();
  auto* service = Service();
  if (!service || !service->saveData) {
    engine::Log::Error("SettingsPanel: no kit record to read the switches from");
    return;
  }
  bool soundOn = service->saveData->soundEnabled;
  if (soundSwitch) soundSwitch->ManualStart(true, soundOn);
  if (vibrationSwitch) vibrationSwitch->ManualStart(service->HasVibrator(), service->VibrationEnabled());
  ApplySound(soundOn);
}

void SettingsPanel::ManualUpdate() {
  auto* service = Service();
  if (!service || !service->saveData) return;
  if (auto* sound = soundSwitch.Get(); sound && sound->Clicked()) {
    // Cleared at once, so that one click is stored once and not again on the next update.
    sound->ResetClicked();
    service->saveData->soundEnabled = sound->IsOn();
    service->Save();
    ApplySound(sound->IsOn());
  }
  if (auto* vibration = vibrationSwitch.Get(); vibration && vibration->Clicked()) {
    vibration->ResetClicked();
    service->SetEnableVibration(vibration->IsOn());
  }
}

void SettingsPanel::Open() {
  if (panel) panel->SetActive(true);
}

void SettingsPanel::Close() {
  if (panel) panel->SetActive(false);
}

bool SettingsPanel::isOpen() const { return panel && panel->activeSelf(); }

// The "on" level is read once, before this method first silences anything; a later reading could
// pick up the silent level. With a scene level of -6, the calls on, off, on give -6, silence, -6.
void SettingsPanel::ApplySound(bool enabled) {
  GameManager* gm = GameManager::instance();
  Vexlo::SoundManager* sound = gm ? gm->SoundManager() : nullptr;
  if (!sound) return;
  // The scene's master level is what "on" means; off is the manager's silence.
  if (!soundOnVolumeKnown_) {
    soundOnVolume_ = sound->MasterVolume();
    soundOnVolumeKnown_ = true;
  }
  sound->MasterVolume(enabled ? soundOnVolume_ : sound->SilenceThresholdDb());
}

}  // namespace game
