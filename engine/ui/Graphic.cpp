/*
 * Gives drawable UI elements their default behaviour: a mesh of one rectangle, a cached search for
 * the enclosing canvas, and a colour fade worked out on demand. Starting a fade records its two
 * colours, its clock and its start time. Nothing ticks afterwards, because tint() derives the
 * current colour from the clock when it is called.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

void UiMesh::AddRect(Vector2 min, Vector2 max, Color color, std::shared_ptr<Texture2D> texture, Vector2 uvMin,
                     Vector2 uvMax) {
  UiMeshQuad q;
  q.corners[0] = {min.x, min.y};
  q.corners[1] = {max.x, min.y};
  q.corners[2] = {max.x, max.y};
  q.corners[3] = {min.x, max.y};
  q.uvs[0] = {uvMin.x, uvMin.y};
  q.uvs[1] = {uvMax.x, uvMin.y};
  q.uvs[2] = {uvMax.x, uvMax.y};
  q.uvs[3] = {uvMin.x, uvMax.y};
  q.color = color;
  q.texture = std::move(texture);
  quads.push_back(std::move(q));
}

RectTransform& Graphic::rectTransform() { return RectTransform::Ensure(gameObject()); }

const RectTransform* Graphic::rectTransformIfAny() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  // A null result is cached too, so a graphic outside a canvas does not repeat the walk while the
  // stamp holds.
  if (canvasLookup_.Holds(scene())) return canvas_;
  canvas_ = nullptr;
  for (GameObject* go = &gameObject(); go && !canvas_; go = go->parentObject()) canvas_ = go->GetComponent<Canvas>();
  canvasLookup_.Take(scene());
  return canvas_;
}

void Graphic::PopulateMesh(UiMesh& mesh) {
  Rect r = rectTransform().rect();
  mesh.AddRect(r.min(), r.max(), color);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Starting from the current tint lets a new fade take over a running one without a jump in
  // colour.
  Color now = tint();
  if (!useAlpha) target.a = now.a;
  fadeFrom_ = now;
  fadeTo_ = target;
  fadeUnscaled_ = ignoreTimeScale;
  fadeStart_ = ignoreTimeScale ? Time::unscaledTime() : Time::time();
  fadeDuration_ = duration > 0 ? duration : 0;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = tint();
  target.a = alpha;
  CrossFadeColor(target, duration, ignoreTimeScale, true);
}

Color Graphic::tint() const {
  // A zero duration jumps straight to the target, and leaving here keeps the division below from
  // dividing by zero.
  if (fadeDuration_ <= 0) return fadeTo_;
  double now = fadeUnscaled_ ? Time::unscaledTime() : Time::time();
  float t = static_cast<float>((now - fadeStart_) / fadeDuration_);
  if (t >= 1.0f) return fadeTo_;
  return Color::Lerp(fadeFrom_, fadeTo_, t < 0 ? 0 : t);
}

}  // namespace engine
