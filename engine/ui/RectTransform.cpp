/*
 * Computes UI rectangles from anchors, pivot and sizeDelta, and reconciles anchoredPosition with
 * the Transform's local position. A root canvas takes its size from the screen divided by its
 * scale; other rectangles derive theirs from the parent's, recursively. The layout methods
 * remember the position they leave in written_, so a later difference shows that the Transform was
 * moved elsewhere, and that move is folded back into anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

REGISTER_COMPONENT(RectTransform)

namespace {

const Canvas* RootCanvasOn(const GameObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

}  // namespace

// The parent and the root canvas are cached together under one stamp, nulls included. Only the
// direct parent object is asked, so a plain object in between gives a null parent even when a
// grandparent has a RectTransform.
void RectTransform::RefreshLookups() const {
  if (lookups_.Holds(scene())) return;
  GameObject* parent = gameObject().parentObject();
  parent_ = parent ? parent->GetComponent<RectTransform>() : nullptr;
  rootCanvas_ = RootCanvasOn(gameObject());
  lookups_.Take(scene());
}

const RectTransform* RectTransform::parentRectTransform() const {
  RefreshLookups();
  return parent_;
}

const Canvas* RectTransform::rootCanvasOnObject() const {
  RefreshLookups();
  return rootCanvas_;
}

Rect RectTransform::parentRect() const {
  const RectTransform* rt = parentRectTransform();
  return rt ? rt->rect() : Rect{};
}

Rect RectTransform::rect() const {
  Vector2 size;
  if (const Canvas* canvas = rootCanvasOnObject()) {
    float scale = canvas->effectiveScaleFactor();
    size = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scale;
  } else {
    Rect parent = parentRect();
    // For a parent 800 wide, anchors 0.25 and 0.75 and a sizeDelta of 20 give 800 * 0.5 + 20 =
    // 420. The pivot is the local origin, so pivot 0.5 puts xMin at -210.
    size = parent.size() * (anchorMax - anchorMin) + sizeDelta;
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  const Matrix4& m = transform().localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = Vector3(m * Vector4(corners[i], 1.0f));
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // This is the point anchoredPosition is measured from: the pivot picks a spot between the
  // anchors, so anchors 0 and 1 with pivot 0.25 land a quarter of the way across the parent.
  Vector2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  return parent.min() + parent.size() * anchor;
}

void RectTransform::SyncFromTransform() {
  // Before the first layout written_ holds no position to compare with, so nothing is taken over.
  if (!synced_) return;
  Vector3 local = transform().localPosition();
  if (local.x == written_.x && local.y == written_.y) return;
  anchoredPosition = Vector2(local) - AnchorReference(parentRect());
  written_ = local;
}

Rect RectTransform::ApplyLayout(const Rect& parent) {
  Vector2 reference = AnchorReference(parent);
  Vector3 local = transform().localPosition();
  // A Transform moved since the last layout wins over the stored anchoredPosition; without this
  // step the write below would undo the move.
  if (synced_ && (local.x != written_.x || local.y != written_.y)) {
    anchoredPosition = Vector2(local) - reference;
  }
  Vector3 target{reference + anchoredPosition, local.z};
  if (target != local) transform().SetLocalPosition(target);
  written_ = target;
  synced_ = true;
  Vector2 size = parent.size() * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::ApplyRootLayout(Vector2 size, float scale) {
  anchorMin = anchorMax = {0, 0};
  sizeDelta = size;
  Vector3 position{pivot.x * size.x * scale, pivot.y * size.y * scale, 0};
  anchoredPosition = Vector2(position);
  Transform& t = transform();
  if (t.position() != position) t.SetPosition(position);
  if (t.rotation() != Quaternion(1, 0, 0, 0)) t.SetRotation(Quaternion(1, 0, 0, 0));
  Vector3 wanted{scale, scale, scale};
  if (Transform* parent = t.parent()) {
    Vector3 parentScale = parent->lossyScale();
    // Cancels the parent's scale: a canvas scale of 2 under a parent scale of 4 needs a local
    // scale of 0.5. A zero parent axis cannot be divided by, so it takes the plain scale.
    for (int i = 0; i < 3; ++i) wanted[i] = parentScale[i] != 0 ? scale / parentScale[i] : scale;
  }
  if (t.localScale() != wanted) t.SetLocalScale(wanted);
  // Read back because under a parent the local position can differ from the position set above.
  written_ = t.localPosition();
  synced_ = true;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition = position;
  if (RootCanvasOn(gameObject())) return;
  ApplyLayout(parentRect());
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Rect parent = parentRect();
  // Solves the size formula of rect() for sizeDelta: 300 wanted in a parent of 800 with anchors 0
  // and 1 gives 300 - 800 = -500.
  sizeDelta[i] = size - parent.size()[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::SetOffsetMin(Vector2 value) {
  Vector2 offset = value - offsetMin();
  // Moves the lower-left corner while the opposite one stays put. With pivot 0.5 and an offset of
  // 10, the width falls by 10 and the pivot moves right by 5.
  sizeDelta -= offset;
  anchoredPosition += offset * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  Vector2 offset = value - offsetMax();
  sizeDelta += offset;
  anchoredPosition += offset * pivot;
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
  if (!RootCanvasOn(gameObject())) ApplyLayout(parentRect());
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local, Vector3* world) const {
  const Transform& t = transform();
  // The plane and the inverse matrix are refetched only after the change count moves, so repeated
  // tests against a still rectangle reuse them.
  if (!planeKnown_ || planeChange_ != t.changeCount()) {
    planeOrigin_ = t.position();
    planeNormal_ = t.forward();
    worldToLocal_ = t.worldToLocalMatrix();
    planeChange_ = t.changeCount();
    planeKnown_ = true;
  }
  // The UI is seen along +z: cast that ray onto the rectangle's plane.
  const Vector3& origin = planeOrigin_;
  const Vector3& normal = planeNormal_;
  // A plane seen edge-on runs parallel to the ray, and the division by normal.z below would blow
  // up.
  if (std::fabs(normal.z) < 1e-6f) return false;
  // Solves normal · (hit - origin) = 0 for z; an unrotated rectangle has no x or y in its normal,
  // so z is just origin.z.
  float z = origin.z + (normal.x * (origin.x - screenPoint.x) + normal.y * (origin.y - screenPoint.y)) / normal.z;
  Vector3 hit{screenPoint.x, screenPoint.y, z};
  Vector3 p = Vector3(worldToLocal_ * Vector4(hit, 1.0f));
  local = {p.x, p.y};
  if (world) *world = hit;
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint, const Vector4& padding) const {
  Vector2 local;
  if (!ScreenPointToLocal(screenPoint, local)) return false;
  Rect r = rect();
  return local.x >= r.xMin() + padding.x && local.y >= r.yMin() + padding.y && local.x <= r.xMax() - padding.z &&
         local.y <= r.yMax() - padding.w;
}

RectTransform& RectTransform::Ensure(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

}  // namespace engine
