#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

/// A half-line: screen-point rays, physics ray casts.
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0, 0, 1};
  Ray() = default;
  /// The direction is normalised (a zero direction stays zero).
  Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(Math::Normalized(direction_)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
  Vector3 normal{0, 0, 1};
  float distance = 0;
  Plane() = default;
  Plane(const Vector3& inNormal, const Vector3& inPoint)
      : normal(Math::Normalized(inNormal)), distance(-glm::dot(Math::Normalized(inNormal), inPoint)) {}
  Plane(const Vector3& inNormal, float d) : normal(Math::Normalized(inNormal)), distance(d) {}
  float GetDistanceToPoint(const Vector3& point) const { return glm::dot(normal, point) + distance; }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }
  /// True when the ray meets the plane in front of its origin; `enter` is the
  /// distance along the ray (negative for a hit behind, 0 when parallel).
  bool Raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction, normal);
    float from = -GetDistanceToPoint(ray.origin);
    if (std::fabs(along) < 1e-7f) {
      enter = 0.0f;
      return false;
    }
    enter = from / along;
    return enter > 0.0f;
  }
};

/// An axis-aligned box: renderer and collider bounds.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};
  Bounds() = default;
  /// From the centre and the full size.
  Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& lo, const Vector3& hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  void Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
  void Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
  }
  void Expand(float amount) { extents += Vector3(amount * 0.5f); }
  bool Contains(const Vector3& point) const {
    Vector3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
  }
  bool Intersects(const Bounds& other) const {
    Vector3 d = glm::abs(center - other.center), e = extents + other.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  Vector3 ClosestPoint(const Vector3& point) const { return glm::clamp(point, min(), max()); }
  /// The world box around this local box after a transform (affine matrix).
  Bounds Transformed(const Matrix4& m) const {
    Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e{0.0f};
    for (int row = 0; row < 3; ++row) {
      e[row] = std::fabs(m[0][row]) * extents.x + std::fabs(m[1][row]) * extents.y + std::fabs(m[2][row]) * extents.z;
    }
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
  }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
