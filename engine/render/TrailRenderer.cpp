/*
 * Records where an object has been and turns that into ribbon points. Advance() sets now_, drops
 * old points and adds new ones; the drawing methods then measure age against now_. Points are
 * stored oldest first but handed out newest first, led by the object's present position when it
 * has moved since the last point.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(TrailRenderer)

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::AddPosition(const Vector3& position) { points_.push_back({position, now_}); }

void TrailRenderer::Advance(double now) {
  now_ = now;
  // Relies on points being in order of birth: with time 5 and now 12, points born before 7 go. If
  // none is young enough, the whole list goes.
  auto firstKept = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time <= time; });
  points_.erase(points_.begin(), firstKept);
  if (!emitting || !isActiveAndEnabled()) return;
  Vector3 here = transform().position();
  if (points_.empty() || glm::distance(here, points_.back().position) >= minVertexDistance) {
    points_.push_back({here, now});
  }
}

bool TrailRenderer::HeadIsLive() const {
  if (!emitting || !isActiveAndEnabled()) return false;
  // A head equal to the last point would add a segment of no length.
  return points_.empty() || transform().position() != points_.back().position;
}

bool TrailRenderer::empty() const { return points_.size() + (HeadIsLive() ? 1 : 0) < 2; }

void TrailRenderer::AppendRibbon(std::vector<RibbonPoint>& out) const {
  if (empty()) return;
  // The floor keeps a zero lifetime from dividing by zero.
  float life = time > 1e-6f ? time : 1e-6f;
  auto point = [&](const Vector3& p, double born) {
    float t = Mathf::Clamp01(static_cast<float>((now_ - born) / life));
    out.push_back({p, Mathf::LerpUnclamped(startWidth, endWidth, t), Color::Lerp(startColor, endColor, t)});
  };
  if (HeadIsLive()) point(transform().position(), now_);
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) point(it->position, it->time);
}

Bounds TrailRenderer::ComputeBounds() const {
  Vector3 head = transform().position();
  Bounds b(points_.empty() ? head : points_.front().position, Vector3(0.0f));
  for (auto& p : points_) b.Encapsulate(p.position);
  if (HeadIsLive()) b.Encapsulate(head);
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

}  // namespace engine
