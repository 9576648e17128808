#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// A control that calls its listeners when clicked (a press and release of
/// the left button or a finger on it) or submitted, while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Button();
  REFLECT_BASE_ONLY(Selectable)

  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  /// What a click does: invoke onClick when active and interactable.
  void Press();
};

}  // namespace engine
