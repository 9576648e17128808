#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// A camera-facing strip through a list of points (the aiming line). Width
/// and colour run from the start values at the first point to the end values
/// at the last, along the line's length.
class LineRenderer final : public Renderer {
 public:
  LineRenderer() { castShadows = false; receiveShadows = false; }

  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows with copies of the last point (or zeros), or drops points from the end.
  void SetPositionCount(int count);
  /// Out-of-range indices are ignored (read as zero).
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
  const std::vector<Vector3>& positions() const { return positions_; }

  float startWidth = 1.0f;
  float endWidth = 1.0f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Points in world space; otherwise in this object's local space.
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;
  void SetWidth(float width) { startWidth = endWidth = width; }
  void SetColors(const Color& start, const Color& end) { startColor = start, endColor = end; }

  Kind kind() const override { return Kind::Ribbon; }
  void AppendRibbon(std::vector<RibbonPoint>& out) const override;
  bool empty() const override { return positions_.size() < 2; }

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    Renderer::VisitFields(visitor);
    visitor("positions", positions_);
    visitor("startWidth", startWidth);
    visitor("endWidth", endWidth);
    visitor("startColor", startColor);
    visitor("endColor", endColor);
    visitor("useWorldSpace", useWorldSpace);
    visitor("loop", loop);
  }

 protected:
  Bounds ComputeBounds() const override;

 private:
  Vector3 WorldPoint(std::size_t index) const;
  std::vector<Vector3> positions_;
};

}  // namespace engine
