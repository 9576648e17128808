#pragma once
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {

/// Base of the controls: interactable or not, and tinting its target graphic
/// by its state (normal, highlighted under the pointer, pressed, selected,
/// disabled). The state is re-evaluated by the UI each frame, so changing
/// `interactable` or a canvas group shows at the next frame.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    REFLECT(normalColor, highlightedColor, pressedColor, selectedColor, disabledColor, colorMultiplier, fadeDuration)
  };

  Selectable();
  ~Selectable() override;

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic tinted; the object's own graphic when unset.
  Ref<Graphic> targetGraphic;
  REFLECT(interactable, transition, colors, targetGraphic)

  /// Interactable, and no canvas group above forbids it.
  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }
  SelectionState currentSelectionState() const;
  Graphic* graphicToTint() const;
  /// Applies the present state's look (instantly the first time).
  void RefreshVisuals();
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnDisable() override;

  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }

  static const std::vector<Selectable*>& All();

 protected:
  /// Called by RefreshVisuals after the tint; `instant` the first time.
  virtual void OnRefresh(bool /*instant*/) {}

 private:
  // The canvas groups on this object and above it, kept while the hierarchy stands.
  mutable StructureStamp groupsLookup_;
  mutable std::vector<CanvasGroup::Above> groupsAbove_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  bool applied_ = false;
  SelectionState lastState_ = SelectionState::Normal;
  Color lastColor_;
};

}  // namespace engine
