#pragma once
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteAssets.h"

namespace engine {

/// A sprite (or a plain colour without one) drawn in its rectangle.
class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  /// Keeps the sprite's aspect ratio inside the rectangle (centred on the pivot's box).
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Share of the image shown when Filled, from fillOrigin (0 left/bottom, 1 right/top).
  float fillAmount = 1;
  int fillOrigin = 0;
  // "type" names the component in a template, so the image's type is stored as "imageType".
  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Graphic::VisitFields(visitor);
    visitor("sprite", sprite);
    visitor("imageType", type);
    visitor("preserveAspect", preserveAspect);
    visitor("fillMethod", fillMethod);
    visitor("fillAmount", fillAmount);
    visitor("fillOrigin", fillOrigin);
  }

  void PopulateMesh(UiMesh& mesh) override;
  /// Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();
};

}  // namespace engine
