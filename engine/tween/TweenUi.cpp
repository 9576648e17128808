// Tween shortcuts for the UI's components.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The getter and setter run after this function has returned, so they capture a Ref by value
// instead of the reference parameter.
TweenHandle Tween::AnchorMove(RectTransform& rect, const Vector2& to, float duration) {
  Ref<RectTransform> ref(&rect);
  return To([ref] { return ref->anchoredPosition; }, [ref](Vector2 v) { ref->SetAnchoredPosition(v); }, to, duration)
      .SetTarget(rect);
}

TweenHandle Tween::SizeDelta(RectTransform& rect, const Vector2& to, float duration) {
  Ref<RectTransform> ref(&rect);
  return To([ref] { return ref->sizeDelta; }, [ref](Vector2 v) { ref->sizeDelta = v; }, to, duration).SetTarget(rect);
}

// Writing the plain field is enough for drawing: Canvas::Relayout reads each group's alpha again
// on every rebuild, without a new walk of the hierarchy.
TweenHandle Tween::Fade(CanvasGroup& group, float toAlpha, float duration) {
  Ref<CanvasGroup> ref(&group);
  return To([ref] { return ref->alpha; }, [ref](float a) { ref->alpha = a; }, toAlpha, duration).SetTarget(group);
}

TweenHandle Tween::FillAmount(Image& image, float to, float duration) {
  Ref<Image> ref(&image);
  return To([ref] { return ref->fillAmount; }, [ref](float v) { ref->fillAmount = v; }, to, duration).SetTarget(image);
}

}  // namespace engine
