/*
 * Implements the colour, vector and rotation math as functions that keep no state; the smoothing
 * functions carry their velocity in a reference the caller holds between steps. Zero-length
 * directions are mostly answered with zero, identity or the input itself instead of NaN.
 * Interpolation factors are clamped to [0, 1], and quaternion blends are renormalised before they
 * are returned.
 */
#include "engine/core/Math.h"

#include <glm/gtx/quaternion.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Color::HSVToRGB(float h, float s, float v) {
  h = Mathf::Repeat(h, 1.0f) * 6.0f;
  // Repeat can round up to 1 itself, which makes h 6; the % 6 brings that back to sector 0. For h
  // = 0.5 and s = v = 1, the sector is 3, f is 0 and the result is {0, 1, 1}, cyan.
  int sector = static_cast<int>(std::floor(h)) % 6;
  float f = h - std::floor(h);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// Steps a critically damped spring, with exp approximating e^-x. From 0 toward 10 at rest, with
// smoothTime 1 and deltaTime 0.5: omega is 2, x is 1, exp about 0.368 and temp -10, so the output
// is about 2.63 and velocity about 7.37.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limits the gap the spring sees, so a distant target pulls no harder than one maxChange away;
  // the default infinite maxSpeed leaves the gap alone.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Catches overshoot: going from 0 to 10, an output of 10.2 makes both sides true and is set back
  // to 10.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

namespace Math {

Vector3 Normalized(const Vector3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector3(0.0f);
}

Vector2 Normalized(const Vector2& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector2(0.0f);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0.0f ? v * (maxLength / len) : v;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  Vector3 delta = target - current;
  float dist = glm::length(delta);
  if (dist <= maxDistance || dist == 0.0f) return target;
  return current + delta / dist * maxDistance;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
  float sq = glm::dot(normal, normal);
  if (sq < 1e-12f) return v;
  // Dividing by the squared length lets normal have any length, whereas Reflect needs a unit one.
  return v - normal * (glm::dot(v, normal) / sq);
}

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - 2.0f * glm::dot(direction, normal) * normal;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float angle = Angle(from, to);
  // Left-handed: the sign follows the same cross product as in a right-handed frame.
  float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
  return angle * sign;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime) {
  return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
          Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
          Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Normalized(axis);
  if (n == Vector3(0.0f)) return Identity();
  return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Euler(const Vector3& degrees) {
  // The right-hand factor acts first. EulerAngles reads its angles out of this same product, so
  // the two must change together.
  return AngleAxis(degrees.y, Up) * AngleAxis(degrees.x, Right) * AngleAxis(degrees.z, Forward);
}

Vector3 EulerAngles(const Quaternion& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  float sx = -m[2][1];
  float x, y, z;
  // Within about 0.26 degrees of straight up or down, yaw and roll turn about the same axis; roll
  // is set to 0 and yaw takes the whole turn.
  if (std::fabs(sx) > 0.99999f) {
    x = std::copysign(90.0f, sx);
    y = std::atan2(-m[0][2], m[0][0]) * Mathf::Rad2Deg;
    z = 0.0f;
  } else {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    y = std::atan2(m[2][0], m[2][2]) * Mathf::Rad2Deg;
    z = std::atan2(m[0][1], m[1][1]) * Mathf::Rad2Deg;
  }
  auto wrap = [](float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which lies outside the range.
    return a >= 360.0f ? 0.0f : a;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 z = Normalized(forward);
  if (z == Vector3(0.0f)) return Identity();
  Vector3 x = glm::cross(up, z);
  if (glm::dot(x, x) < 1e-10f) {
    // forward is parallel to up: any perpendicular right axis will do.
    x = glm::cross(std::fabs(z.y) < 0.9f ? Up : Right, z);
  }
  x = glm::normalize(x);
  Vector3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Normalized(from), b = Normalized(to);
  if (a == Vector3(0.0f) || b == Vector3(0.0f)) return Identity();
  return glm::rotation(a, b);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation, so flipping b when the dot is negative blends along the
  // shorter way.
  Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quaternion(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                   a.z + (bb.z - a.z) * t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // A dot this near 1 means less than about 0.16 degrees apart; reporting 0 makes RotateTowards
  // finish on the exact target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

}  // namespace Math
}  // namespace engine
