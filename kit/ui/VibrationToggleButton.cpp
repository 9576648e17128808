/*
 * Keeps a button, its icon and a boolean in step. ManualStart takes the initial state and
 * subscribes to the button; a click flips the state, changes the icon and raises a flag that stays
 * up until the owner clears it.
 */
#include "kit/ui/VibrationToggleButton.h"

#include "engine/core/TypeRegistry.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(VibrationToggleButton)

void VibrationToggleButton::ManualStart(bool supported, bool isOn) {
  if (!supported) {
    button->gameObject().SetActive(false);
    return;
  }
  isOn_ = isOn;
  // Started again (a screen shown twice): one click must still flip once.
  if (auto* old = listenedButton_.Get()) old->onClick.RemoveListener(listener_);
  // Remembers the button subscribed to, so the listener can still be removed from it after
  // `button` has been pointed elsewhere.
  listenedButton_ = button;
  listener_ = button->onClick.AddListener([self = engine::Ref<VibrationToggleButton>(this)] {
    if (auto* toggle = self.Get()) toggle->OnClick();
  });
  ShowState();
}

void VibrationToggleButton::OnClick() {
  clicked_ = true;
  isOn_ = !isOn_;
  ShowState();
}

void VibrationToggleButton::ShowState() { icon->sprite = isOn_ ? onSprite : offSprite; }

void VibrationToggleButton::OnDestroy() {
  if (auto* old = listenedButton_.Get()) old->onClick.RemoveListener(listener_);
}

}  // namespace Vexlo::HyperCasual
