/*
 * Pointer and selection events record flags, and RefreshVisuals later turns those flags into one
 * state and fades the target graphic to that state's colour. Objects list themselves in a registry
 * held by the current Services for as long as they live. OnDisable clears the flags together with
 * applied_, so the first refresh after re-enabling sets the colour at once instead of fading.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/events/EventSystem.h"

namespace engine {
namespace {
std::vector<Selectable*>& Registry() {
  struct Selectables {
    std::vector<Selectable*> all;
  };
  return Services::Current().Get<Selectables>().all;
}
}  // namespace

Selectable::Selectable() { Registry().push_back(this); }
Selectable::~Selectable() { std::erase(Registry(), this); }
// This is the live vector, so constructing or destroying a Selectable while walking it invalidates
// the iterators.
const std::vector<Selectable*>& Selectable::All() { return Registry(); }

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // The groups are collected again only when the stamp no longer holds for the scene, but their
  // permission is evaluated on each call.
  if (!groupsLookup_.Holds(scene())) {
    CanvasGroup::CollectAbove(gameObject(), groupsAbove_);
    groupsLookup_.Take(scene());
  }
  return CanvasGroup::AllowsInteraction(groupsAbove_);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  // The first match wins: disabled hides a held press, a press outlasts the pointer leaving, and
  // selection outranks hover.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::graphicToTint() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::RefreshVisuals() {
  SelectionState state = currentSelectionState();
  Color tint = colors.normalColor;
  switch (state) {
    case SelectionState::Highlighted: tint = colors.highlightedColor; break;
    case SelectionState::Pressed: tint = colors.pressedColor; break;
    case SelectionState::Selected: tint = colors.selectedColor; break;
    case SelectionState::Disabled: tint = colors.disabledColor; break;
    default: break;
  }
  // The multiplier scales alpha too, and the clamp caps the result: 0.784 times 2 becomes 1.
  float m = colors.colorMultiplier;
  tint = {Mathf::Clamp01(tint.r * m), Mathf::Clamp01(tint.g * m), Mathf::Clamp01(tint.b * m), Mathf::Clamp01(tint.a * m)};
  bool instant = !applied_;
  // Comparing the tint as well as the state catches colours edited while the state stands still,
  // without requesting a new fade on each refresh.
  if (transition == Transition::ColorTint && (instant || state != lastState_ || !(tint == lastColor_))) {
    if (Graphic* g = graphicToTint()) g->CrossFadeColor(tint, instant ? 0.0f : colors.fadeDuration, true, true);
  }
  lastState_ = state;
  lastColor_ = tint;
  OnRefresh(instant);
  applied_ = true;
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // A selection change already in progress is left to finish rather than nested.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  if (IsInteractable()) {
    if (EventSystem* es = eventData.eventSystem() ? eventData.eventSystem() : EventSystem::current()) {
      if (!es->alreadySelecting()) es->SetSelectedGameObject(&gameObject(), &eventData);
    }
  }
  // The press is recorded even when not interactable, so a control enabled during the hold shows
  // Pressed.
  pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }
void Selectable::OnSelect(BaseEventData&) { hasSelection_ = true; }
void Selectable::OnDeselect(BaseEventData&) { hasSelection_ = false; }

void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  applied_ = false;
}

}  // namespace engine
