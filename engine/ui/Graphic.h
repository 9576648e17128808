#pragma once
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/StructureStamp.h"

namespace engine {

class Canvas;

/// One quad of a graphic, in the graphic's local space (its rectangle's units).
struct UiMeshQuad {
  Vector2 corners[4];  // bottom-left, bottom-right, top-right, top-left
  Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color color = Color::White();
  std::shared_ptr<Texture2D> texture;  // null: plain colour
  /// Put the corners on whole screen pixels when drawn unrotated at the
  /// canvas's scale (glyphs: one texel per pixel stays sharp).
  bool pixelSnap = false;
};

struct UiMesh {
  std::vector<UiMeshQuad> quads;
  void Clear() { quads.clear(); }
  /// An axis-aligned quad from `min` to `max` with texture coordinates from uvMin to uvMax.
  void AddRect(Vector2 min, Vector2 max, Color color, std::shared_ptr<Texture2D> texture = nullptr,
               Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
};

/// Something a canvas draws: it fills a mesh of quads in its rectangle. The
/// drawn colour is the vertex colour times the cross-fade tint times the
/// canvas groups' alpha. A graphic with raycastTarget set is a hit target
/// for the UI ray caster; others are seen through.
class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  /// Grows (negative) or shrinks (positive) the hit area: left, bottom, right, top.
  Vector4 raycastPadding{0, 0, 0, 0};
  REFLECT(color, raycastTarget, raycastPadding)

  RectTransform& rectTransform();
  const RectTransform* rectTransformIfAny() const;
  /// The nearest canvas above this graphic (itself included); null outside a canvas.
  Canvas* canvas() const;

  /// Fills `mesh` with this graphic's quads in local space. The default is
  /// its rectangle in its colour.
  virtual void PopulateMesh(UiMesh& mesh);
  /// A last word on a ray cast that hit the rectangle (cut-out shapes).
  virtual bool Raycast(Vector2 /*screenPoint*/) const { return true; }

  /// Fades the tint to `target` over `duration` seconds.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  /// The tint now (white when no fade was asked for).
  Color tint() const;
  /// Where the tint is heading.
  Color tintTarget() const { return fadeTo_; }

 private:
  mutable StructureStamp canvasLookup_;
  mutable Canvas* canvas_ = nullptr;
  Color fadeFrom_ = Color::White();
  Color fadeTo_ = Color::White();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
};

}  // namespace engine
