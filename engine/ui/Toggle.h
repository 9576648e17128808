#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// An on/off control: a click flips it and calls onValueChanged with the new
/// value; its graphic (a check mark) shows while on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };

  Toggle();

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  /// Shown while on.
  Ref<Graphic> graphic;

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Selectable::VisitFields(visitor);
    visitor("toggleTransition", toggleTransition);
    visitor("graphic", graphic);
    visitor("isOn", isOn_);
  }

  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the value and, when it changes, calls onValueChanged.
  void SetIsOn(bool value);
  /// Sets the value and its look without calling anyone (initialising from a setting).
  void SetIsOnWithoutNotify(bool value);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 protected:
  void OnRefresh(bool instant) override;

 private:
  void Set(bool value, bool notify);
  void PlayEffect(bool instant);
  bool isOn_ = false;
  bool shownOn_ = false;
  bool effectApplied_ = false;
};

}  // namespace engine
