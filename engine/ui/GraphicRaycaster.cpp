/*
 * Finds which graphics of a canvas lie under a pointer. Raycast takes the root canvas's entry
 * list, keeps the entries assigned to this caster, tests each against its padded rectangle and
 * then the graphic's own Raycast, and appends the hits by descending depth. The two priority
 * methods read their order from the canvas and use the base class's answer when the object has
 * none.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

REGISTER_COMPONENT(GraphicRaycaster)

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  return c ? c->effectiveSortingOrder() : BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  return c ? c->renderOrder() : BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled()) return;
  Vector2 point = eventData.position;
  // Off-screen points hit nothing (a finger at the very edge, a bad script position).
  if (point.x < 0 || point.y < 0 || point.x >= static_cast<float>(Screen::width()) ||
      point.y >= static_cast<float>(Screen::height())) {
    return;
  }
  Canvas& root = c->rootCanvas();
  if (!root.isActiveAndEnabled()) return;
  const auto& entries = root.Rebuild();

  struct Hit {
    const CanvasEntry* entry;
    Vector3 world;
  };
  std::vector<Hit> hits;
  for (const CanvasEntry& e : entries) {
    // The list comes from the root canvas, so it can hold entries that belong to another caster.
    if (e.caster != this || !e.raycastsAllowed) continue;
    Graphic* g = e.graphic;
    if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
    // The rectangle comes from the layout pass just made: asking the
    // rectangle object would walk its parents again for every graphic.
    const RectTransform* rt = e.rectTransform;
    Vector2 local;
    Vector3 world{point, 0};
    if (!rt || !rt->ScreenPointToLocal(point, local, &world)) continue;
    const Vector4& pad = g->raycastPadding;
    // Positive padding moves an edge inward: with xMin at -50 and pad.x of 10, a hit needs local.x
    // of at least -40. Points exactly on an edge count as hits.
    if (local.x < e.rect.xMin() + pad.x || local.y < e.rect.yMin() + pad.y || local.x > e.rect.xMax() - pad.z ||
        local.y > e.rect.yMax() - pad.w) {
      continue;
    }
    if (ignoreReversedGraphics && g->transform().forward().z <= 0) continue;
    if (!g->Raycast(point)) continue;
    hits.push_back({&e, world});
  }
  // A stable sort leaves entries of equal depth in the order the canvas listed them.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.entry->depth > b.entry->depth; });
  for (const Hit& h : hits) {
    RaycastResult r;
    r.gameObject = Ref<GameObject>(&h.entry->graphic->gameObject());
    r.module = Ref<BaseRaycaster>(this);
    r.distance = 0;
    // The list is appended to and not cleared, so the index also counts results present before
    // this call.
    r.index = static_cast<float>(results.size());
    r.depth = h.entry->depth;
    r.sortingLayer = 0;
    r.sortingOrder = h.entry->sortingOrder;
    r.worldPosition = h.world;
    r.worldNormal = -h.entry->graphic->transform().forward();
    r.screenPosition = point;
    results.push_back(r);
  }
}

}  // namespace engine
