/*
 * Builds a curve through points and finds positions on it by travelled length. The constructor
 * reduces the path types to anchors, plus controls for Bézier, then samples the segments into a
 * table of running lengths. PointAt looks a length up in that table, turns it into a segment and
 * parameter, and has Evaluate compute the point. The table is built once, so the points cannot
 * change afterwards.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

TweenPath::TweenPath(std::vector<Vector3> points, PathType type, bool closed, int resolution)
    : type_(type), closed_(closed) {
  // At least one anchor must exist, since front() is read below.
  if (points.empty()) points.push_back(Vector3(0.0f));
  if (type_ == PathType::CubicBezier && (points.size() - 1) % 3 != 0) {
    Log::Error("a cubic Bezier path needs its waypoints in threes (control, control, point); got " +
               std::to_string(points.size() - 1) + ", so it follows them in straight lines");
    type_ = PathType::Linear;
  }
  if (type_ == PathType::CubicBezier) {
    anchors_.push_back(points[0]);
    // Seven points make two segments: point 0, then 1 to 3 and 4 to 6, with the third of each
    // group as the anchor.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
      controls_.push_back(points[i]);
      controls_.push_back(points[i + 1]);
      anchors_.push_back(points[i + 2]);
    }
    // A path that already ends at its start gets no extra segment of almost no length.
    if (closed_ && glm::distance(anchors_.back(), anchors_.front()) > 1e-5f) {
      // Close with a straight piece: controls on the chord.
      Vector3 a = anchors_.back(), b = anchors_.front();
      controls_.push_back(a + (b - a) / 3.0f);
      controls_.push_back(a + (b - a) * (2.0f / 3.0f));
      anchors_.push_back(b);
    }
  } else {
    anchors_ = std::move(points);
    if (closed_ && anchors_.size() > 1 && glm::distance(anchors_.back(), anchors_.front()) > 1e-5f) {
      anchors_.push_back(anchors_.front());
    }
  }

  const int segments = static_cast<int>(anchors_.size()) - 1;
  // A straight segment is exact with one sample; curves are measured as chords, so a higher
  // resolution gives a more even speed.
  const int samples = type_ == PathType::Linear ? 1 : std::max(1, resolution);
  // The zero entry gives every later sample a predecessor to interpolate from. Two curved segments
  // at resolution 10 make 21 entries.
  sampleLength_.push_back(0.0f);
  sampleSegment_.push_back(0);
  sampleU_.push_back(0.0f);
  Vector3 last = anchors_.front();
  for (int s = 0; s < segments; ++s) {
    for (int k = 1; k <= samples; ++k) {
      float u = static_cast<float>(k) / static_cast<float>(samples);
      Vector3 p = Evaluate(s, u);
      length_ += glm::distance(last, p);
      last = p;
      sampleLength_.push_back(length_);
      sampleSegment_.push_back(s);
      sampleU_.push_back(u);
    }
  }
}

Vector3 TweenPath::Evaluate(int segment, float u) const {
  const Vector3& a = anchors_[segment];
  const Vector3& b = anchors_[segment + 1];
  // The ends return the anchors themselves, free of rounding from the polynomials.
  if (u <= 0.0f) return a;
  if (u >= 1.0f) return b;
  switch (type_) {
    case PathType::Linear: return a * (1.0f - u) + b * u;
    case PathType::CubicBezier: {
      const Vector3& c1 = controls_[2 * segment];
      const Vector3& c2 = controls_[2 * segment + 1];
      float v = 1.0f - u;
      return a * (v * v * v) + c1 * (3.0f * v * v * u) + c2 * (3.0f * v * u * u) + b * (u * u * u);
    }
    case PathType::CatmullRom: {
      const int last = static_cast<int>(anchors_.size()) - 1;
      Vector3 p0, p3;
      // The curve needs a neighbour on either side of the segment. On a closed path the last
      // anchor repeats the first, so with A B C A, segment 0 takes C as the point before it and
      // segment 2 takes B as the point after.
      if (segment > 0) {
        p0 = anchors_[segment - 1];
      } else if (closed_ && last > 1) {
        p0 = anchors_[last - 1];  // the point before the start, round the loop
      } else {
        p0 = a * 2.0f - b;  // mirrored, so the curve leaves the start heading at the next point
      }
      if (segment + 2 <= last) {
        p3 = anchors_[segment + 2];
      } else if (closed_ && last > 1) {
        p3 = anchors_[1];
      } else {
        p3 = b * 2.0f - a;
      }
      float u2 = u * u, u3 = u2 * u;
      return 0.5f * (2.0f * a + (-p0 + b) * u + (2.0f * p0 - 5.0f * a + 4.0f * b - p3) * u2 +
                     (-p0 + 3.0f * a - 3.0f * b + p3) * u3);
    }
  }
  return a;
}

Vector3 TweenPath::PointAt(float fraction) const {
  if (anchors_.size() < 2 || length_ <= 0.0f) return anchors_.front();
  if (closed_) {
    // On a closed path 1.25 becomes 0.25 and -0.25 becomes 0.75.
    fraction -= std::floor(fraction);
  } else {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
  }
  if (fraction <= 0.0f) return anchors_.front();
  if (fraction >= 1.0f) return anchors_.back();
  const float wanted = fraction * length_;
  // With straight segments of length 2 and 4 the table is 0, 2, 6. Fraction 0.5 wants 3, so k is 2
  // and alpha 0.25, a quarter of the way along segment 1.
  auto it = std::lower_bound(sampleLength_.begin(), sampleLength_.end(), wanted);
  std::size_t k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - sampleLength_.begin()));
  k = std::min(k, sampleLength_.size() - 1);
  const float l0 = sampleLength_[k - 1], l1 = sampleLength_[k];
  // Coincident points give two equal lengths, which must not be divided by.
  const float alpha = l1 > l0 ? (wanted - l0) / (l1 - l0) : 1.0f;
  const int segment = sampleSegment_[k];
  // The sample before may close the previous segment: its parameter is then 0 here.
  const float u0 = sampleSegment_[k - 1] == segment ? sampleU_[k - 1] : 0.0f;
  const float u1 = sampleU_[k];
  return Evaluate(segment, u0 + (u1 - u0) * alpha);
}

}  // namespace engine
