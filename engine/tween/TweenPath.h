#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

/// The geometry of a path tween: a curve through points, walked by the
/// fraction of its length so that an even fraction means an even speed.
class TweenPath {
 public:
  TweenPath() = default;
  /// `points[0]` is where the path starts. For CubicBezier the points after
  /// it come in threes (control out, control in, point); a count that is not a
  /// multiple of three is logged and the points are joined by straight lines.
  /// `resolution`: samples per curved segment in the length table (at least 1).
  TweenPath(std::vector<Vector3> points, PathType type, bool closed, int resolution);

  /// The point at `fraction` of the length: clamped to [0, 1] on an open
  /// path, wrapped on a closed one. Exactly the first and last points at 0 and 1.
  Vector3 PointAt(float fraction) const;
  float length() const { return length_; }
  PathType type() const { return type_; }
  bool closed() const { return closed_; }
  /// The points the curve passes through, in order (for a closed path the
  /// first comes again at the end).
  const std::vector<Vector3>& anchors() const { return anchors_; }

 private:
  Vector3 Evaluate(int segment, float u) const;

  PathType type_ = PathType::Linear;
  bool closed_ = false;
  std::vector<Vector3> anchors_;   // every segment runs from anchors_[i] to anchors_[i + 1]
  std::vector<Vector3> controls_;  // Bézier: two per segment
  // The length table: sample k is at parameter sampleU_[k] of segment sampleSegment_[k].
  std::vector<float> sampleLength_;
  std::vector<int> sampleSegment_;
  std::vector<float> sampleU_;
  float length_ = 0;
};

}  // namespace engine
