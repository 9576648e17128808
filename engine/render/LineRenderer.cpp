/*
 * Stores a line's points and turns them into ribbon points whose width and colour run from start
 * to end by distance travelled. Points are kept as given and pass through the transform only when
 * read by WorldPoint, so switching useWorldSpace reinterprets them without changing them.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(LineRenderer)

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  // Added points repeat the last one, so a growing line doesn't shoot off to the origin.
  Vector3 fill = positions_.empty() ? Vector3(0.0f) : positions_.back();
  positions_.resize(static_cast<std::size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return positions_[static_cast<std::size_t>(index)];
}

Vector3 LineRenderer::WorldPoint(std::size_t index) const {
  return useWorldSpace ? positions_[index] : transform().TransformPoint(positions_[index]);
}

void LineRenderer::AppendRibbon(std::vector<RibbonPoint>& out) const {
  std::size_t n = positions_.size();
  if (n < 2) return;
  // A loop visits its first point again at the end: 4 points give 5 ribbon points, with i % n
  // wrapping to 0.
  std::size_t count = loop ? n + 1 : n;
  float total = 0;
  for (std::size_t i = 1; i < count; ++i) total += glm::distance(WorldPoint(i % n), WorldPoint(i - 1));
  float along = 0;
  Vector3 previous = WorldPoint(0);
  for (std::size_t i = 0; i < count; ++i) {
    Vector3 p = WorldPoint(i % n);
    if (i > 0) along += glm::distance(p, previous);
    previous = p;
    // Points stacked on one spot still spread the gradient evenly by index.
    float t = total > 1e-6f ? along / total : static_cast<float>(i) / static_cast<float>(count - 1);
    out.push_back({p, Mathf::LerpUnclamped(startWidth, endWidth, t), Color::Lerp(startColor, endColor, t)});
  }
}

Bounds LineRenderer::ComputeBounds() const {
  if (positions_.empty()) return Bounds(transform().position(), Vector3(0.0f));
  Bounds b(WorldPoint(0), Vector3(0.0f));
  for (std::size_t i = 1; i < positions_.size(); ++i) b.Encapsulate(WorldPoint(i));
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

}  // namespace engine
