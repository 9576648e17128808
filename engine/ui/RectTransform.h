#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/StructureStamp.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where a UI object sits inside its parent's rectangle. The anchors are
/// fractions of the parent's rectangle; the pivot is the fraction of this
/// rectangle that the transform's position names. The transform keeps its
/// rotation and scale; its local position is derived from the anchored
/// position each layout pass, and a position written to the transform
/// directly (placing a label at a screen point) is taken back into the
/// anchored position. Under a screen-space canvas, world units are screen pixels.
class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    SyncFromTransform();
    visitor("anchorMin", anchorMin);
    visitor("anchorMax", anchorMax);
    visitor("anchoredPosition", anchoredPosition);
    visitor("sizeDelta", sizeDelta);
    visitor("pivot", pivot);
  }

  /// The rectangle in this object's local space (the pivot at the origin).
  Rect rect() const;
  /// The parent's rectangle in the parent's local space (a zero rectangle
  /// when the parent is not a UI object).
  Rect parentRect() const;
  /// Corners in this object's local space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  /// The same corners in world space (screen pixels under an overlay canvas).
  void GetWorldCorners(Vector3 corners[4]) const;

  /// Sets the anchored position and moves the transform at once.
  void SetAnchoredPosition(Vector2 position);
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);
  /// Anchors the rectangle to fill its parent exactly.
  void Stretch();

  /// Whether a screen point falls inside the rectangle, as seen by a viewer
  /// looking along +z (the UI's view); rotated rectangles are tested on their plane.
  bool ContainsScreenPoint(Vector2 screenPoint, const Vector4& padding = {0, 0, 0, 0}) const;
  /// The point of this rectangle's plane under a screen point; false when
  /// the plane is seen edge-on.
  bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local, Vector3* world = nullptr) const;

  /// The rectangle object of `object`, added when missing.
  static RectTransform& Ensure(GameObject& object);

  /// Layout pass: reconciles the transform with the anchored position inside
  /// `parent` (the parent's rectangle) and returns this object's rectangle.
  Rect ApplyLayout(const Rect& parent);
  /// For a root canvas: its rectangle is the screen divided by its scale.
  void ApplyRootLayout(Vector2 size, float scale);

 private:
  Vector2 AnchorReference(const Rect& parent) const;
  /// A transform moved since the last layout becomes the anchored position.
  void SyncFromTransform();

  /// The parent's rectangle and this object's root canvas as the hierarchy stands.
  const RectTransform* parentRectTransform() const;
  const Canvas* rootCanvasOnObject() const;
  void RefreshLookups() const;

  bool synced_ = false;
  Vector3 written_{0, 0, 0};
  mutable StructureStamp lookups_;
  mutable const RectTransform* parent_ = nullptr;
  mutable const Canvas* rootCanvas_ = nullptr;
  // The plane ray casts meet, kept while the transform's world pose stands:
  // every finger tests every graphic, and the inverse is most of that test.
  mutable bool planeKnown_ = false;
  mutable std::uint64_t planeChange_ = 0;
  mutable Vector3 planeOrigin_{0, 0, 0};
  mutable Vector3 planeNormal_{0, 0, 1};
  mutable Matrix4 worldToLocal_{1.0f};
};

}  // namespace engine
