#pragma once
#include <climits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/events/EventData.h"

namespace engine {

/// Something the event system asks which objects lie under a pointer: the UI
/// canvases' graphic ray caster, or a game's own (a full-screen receiver, a
/// hidden gesture watcher). Every active, enabled caster in the scene takes part.
class BaseRaycaster : public Behaviour {
 public:
  BaseRaycaster();
  ~BaseRaycaster() override;

  /// Appends the hits under eventData.position to `results`, in any order;
  /// the event system sorts all casters' hits together.
  virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;

  /// Hits of casters with a higher priority come first. Canvases report their
  /// sorting order and draw order; casters without a place among the
  /// canvases keep the lowest, so they get only what no UI takes.
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }

  bool IsActive() const { return isActiveAndEnabled(); }

  /// Every caster that exists, in creation order (filter with IsActive).
  static const std::vector<BaseRaycaster*>& All();
};

}  // namespace engine
