#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Something on a graphic's object that changes its mesh after it is built
/// (drop shadows, outlines), applied in component order.
struct IMeshModifier {
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(UiMesh& mesh) = 0;
};

/// A copy of the graphic drawn behind it, offset by effectDistance (layout
/// units, y up) in effectColor: keeps light text readable over a bright scene.
class Shadow : public Behaviour, public IMeshModifier {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  /// The copy's alpha follows the graphic's.
  bool useGraphicAlpha = true;
  REFLECT(effectColor, effectDistance, useGraphicAlpha)

  void ModifyMesh(UiMesh& mesh) override;

 protected:
  /// Appends to `out` the quads of `source` moved by `offset` in the effect colour.
  void AddCopy(const std::vector<UiMeshQuad>& source, Vector2 offset, std::vector<UiMeshQuad>& out) const;
};

/// Four shadows, one per diagonal: a border around the graphic.
class Outline : public Shadow {
 public:
  REFLECT_BASE_ONLY(Shadow)
  void ModifyMesh(UiMesh& mesh) override;
};

}  // namespace engine
