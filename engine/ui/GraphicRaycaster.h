#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/events/BaseRaycaster.h"

namespace engine {

class Canvas;

/// The ray caster of a canvas: lists the canvas's graphics under a screen
/// point, front first (later siblings and children are in front). Only
/// graphics that are hit targets count; a canvas group that turns ray casts
/// off hides its subtree. A nested canvas with its own caster answers for
/// its subtree itself.
class GraphicRaycaster : public BaseRaycaster {
 public:
  /// Skip graphics turned away from the viewer.
  bool ignoreReversedGraphics = true;
  REFLECT(ignoreReversedGraphics)

  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  Canvas* canvas() const;
};

}  // namespace engine
