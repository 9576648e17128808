/*
 * Turns a sprite, or a plain colour, into at most one quad. The order of steps matters: the
 * texture region is chosen first, the rectangle is then fitted to the sprite's aspect, and a fill
 * finally cuts rectangle and texture coordinates by the same share, so the picture is cropped and
 * not squeezed.
 */
#include "engine/ui/Image.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(Image)

void Image::PopulateMesh(UiMesh& mesh) {
  Rect r = rectTransform().rect();
  Vector2 min = r.min(), max = r.max();
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  std::shared_ptr<Texture2D> texture;
  if (sprite && sprite->texture) {
    texture = sprite->texture;
    Vector2 texSize{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    Vector2 sMin = sprite->rectMin, sMax = sprite->rectMax;
    // An empty or inverted sprite rectangle selects the whole texture.
    if (sMax.x <= sMin.x || sMax.y <= sMin.y) {
      sMin = {0, 0};
      sMax = texSize;
    }
    uvMin = sMin / texSize;
    uvMax = sMax / texSize;
    if (preserveAspect) {
      Vector2 spriteSize = sMax - sMin;
      float spriteAspect = spriteSize.x / spriteSize.y;
      float rectAspect = r.height > 0 ? r.width / r.height : spriteAspect;
      Vector2 size = r.size();
      // A 200x100 sprite (aspect 2) in a 100x100 rectangle gets the height 100 / 2 = 50; with
      // pivot 0.5 it then spans 25 to 75 above the bottom edge.
      if (spriteAspect > rectAspect) size.y = r.width / spriteAspect;
      else size.x = r.height * spriteAspect;
      Vector2 pivotPoint = min + r.size() * rectTransform().pivot;
      min = pivotPoint - size * rectTransform().pivot;
      max = min + size;
    }
  }
  if (type == Type::Filled) {
    float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    int axis = fillMethod == FillMethod::Vertical ? 1 : 0;
    float span = max[axis] - min[axis], uvSpan = uvMax[axis] - uvMin[axis];
    if (fillOrigin == 0) {
      max[axis] = min[axis] + span * amount;
      uvMax[axis] = uvMin[axis] + uvSpan * amount;
    } else {
      min[axis] = max[axis] - span * amount;
      uvMin[axis] = uvMax[axis] - uvSpan * amount;
    }
  }
  mesh.AddRect(min, max, color, texture, uvMin, uvMax);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  Vector2 size = sprite->rectMax - sprite->rectMin;
  if (size.x <= 0 || size.y <= 0) {
    if (!sprite->texture) return;
    size = {static_cast<float>(sprite->texture->width()), static_cast<float>(sprite->texture->height())};
  }
  RectTransform& rt = rectTransform();
  // With both anchors at one point the parent's size drops out, so sizeDelta alone is the size.
  rt.anchorMax = rt.anchorMin;
  rt.sizeDelta = size;
}

}  // namespace engine
