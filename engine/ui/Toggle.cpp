/*
 * Keeps an on/off value and its graphic in step: clicks, submits and both setters funnel into Set,
 * which stores the value, fades the graphic, then tells listeners if asked.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(Toggle)

Toggle::Toggle() { onValueChanged.SetOwner(this, "onValueChanged"); }

void Toggle::Set(bool value, bool notify) {
  // Setting the value already held neither replays the fade nor notifies, so a listener may write
  // the same value back without looping.
  if (isOn_ == value) return;
  isOn_ = value;
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::PlayEffect(bool instant) {
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
  // Records what the graphic shows, so OnRefresh can spot a value loaded through VisitFields.
  shownOn_ = isOn_;
  effectApplied_ = true;
}

void Toggle::OnRefresh(bool instant) {
  // The value may have been set by a template before anything drew it.
  if (!effectApplied_ || shownOn_ != isOn_ || instant) PlayEffect(true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace engine
