#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// A strip left behind by a moving object (the pointer trail). Each frame
/// the trail adds its object's position when it has moved `minVertexDistance`
/// and drops points older than `time` seconds. Width and colour run from the
/// start values at the head (newest) to the end values at the tail.
class TrailRenderer final : public Renderer {
 public:
  TrailRenderer() { castShadows = false; receiveShadows = false; }

  float time = 5.0f;
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  float minVertexDistance = 0.1f;
  /// While false no points are added; the existing ones still age away.
  bool emitting = true;

  /// Forgets every point.
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  /// Oldest first.
  Vector3 GetPosition(int index) const;
  void AddPosition(const Vector3& position);

  /// Ages and extends the trail to `now` (scaled seconds); the render system calls it each frame.
  void Advance(double now);

  Kind kind() const override { return Kind::Ribbon; }
  void AppendRibbon(std::vector<RibbonPoint>& out) const override;
  bool empty() const override;

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Renderer::VisitFields(visitor);
    visitor("time", time);
    visitor("startWidth", startWidth);
    visitor("endWidth", endWidth);
    visitor("startColor", startColor);
    visitor("endColor", endColor);
    visitor("minVertexDistance", minVertexDistance);
    visitor("emitting", emitting);
  }

 protected:
  Bounds ComputeBounds() const override;

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  bool HeadIsLive() const;
  std::vector<Point> points_;
  double now_ = 0;
};

}  // namespace engine
