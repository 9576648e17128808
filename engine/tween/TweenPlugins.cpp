/*
 * Animates a Transform's rotation, shake offset or path position. Startup captures the state the
 * tween begins from and prepares what is needed; Apply then works out the complete value from that
 * state and the progress, without building on the previous frame. That lets the play code seek,
 * rewind or repeat a tween in any order, provided Startup has run first. Shake draws its random
 * swings in Startup for the same reason, so the same progress gives the same offset.
 */
#include "engine/tween/TweenPlugins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace engine::tween_detail {

// Progress beyond 0 to 1 carries on along the same arc, as overshooting eases need, while exactly
// 0 and 1 return the inputs untouched.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  Quaternion end = b;
  float cosine = glm::dot(a, b);
  // A quaternion and its negative are the same rotation; flipping one takes the shorter way round.
  if (cosine < 0.0f) {
    end = -b;
    cosine = -cosine;
  }
  // For nearly equal rotations the sine below approaches zero and the division would lose its
  // precision, so the components are blended linearly instead.
  if (cosine > 0.9995f) {
    Quaternion q(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t);
    return glm::normalize(q);
  }
  float angle = std::acos(std::min(cosine, 1.0f));
  float s = std::sin(angle);
  // With an angle of 60 degrees, t = 0.5 weighs both ends 0.577; t = 1.5 gives -0.577 and 1.155,
  // past the end.
  float wa = std::sin((1.0f - t) * angle) / s, wb = std::sin(t * angle) / s;
  return glm::normalize(Quaternion(a.w * wa + end.w * wb, a.x * wa + end.x * wb, a.y * wa + end.y * wb,
                                   a.z * wa + end.z * wb));
}

// ---- Rotation ----

void RotationPlugin::Startup(bool relative) {
  Transform& t = *transform_;
  start_ = local_ ? t.localRotation() : t.rotation();
  startEuler_ = Math::EulerAngles(start_);
  if (hasQuaternion_) {
    // The offset is multiplied on the right, so it turns about the axes of the starting rotation.
    end_ = relative ? start_ * endQuaternion_ : endQuaternion_;
    return;
  }
  // Changes the stored end value in place, so a second Startup would add the start angles twice.
  if (relative) endEuler_ += startEuler_;
  end_ = Math::Euler(endEuler_);
}

void RotationPlugin::Apply(float t, int runs) {
  Quaternion q;
  if (mode_ == RotateMode::FastBeyond360 && !hasQuaternion_) {
    // The angles themselves are interpolated, so whole turns are kept.
    Vector3 change = endEuler_ - startEuler_;
    // From 0 to 360 degrees, halfway through with 2 runs added, the angle is 180 + 720 = 900. The
    // exact end of the first run uses the stored rotation.
    q = t == 1.0f && runs == 0 ? end_ : Math::Euler(Mix(startEuler_, endEuler_, t) + change * static_cast<float>(runs));
  } else {
    q = SlerpUnclamped(start_, end_, t);
    if (runs > 0) {
      // `step` carries start_ onto end_, so applying it once per finished run makes the next run
      // begin where the last one ended.
      Quaternion step = end_ * Math::Inverse(start_);
      for (int i = 0; i < runs; ++i) q = step * q;
      q = glm::normalize(q);
    }
  }
  Transform& transform = *transform_;
  if (local_) {
    transform.SetLocalRotation(q);
  } else {
    transform.SetRotation(q);
  }
}

// ---- Shake ----

namespace {

// Draws points in a cube and keeps those inside the unit ball, since the corners would favour the
// diagonals. Very short vectors are refused before the division, and after 16 misses a fixed
// direction is used.
Vector3 RandomUnitVector() {
  for (int i = 0; i < 16; ++i) {
    Vector3 v(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
    float len = glm::length(v);
    if (len > 0.05f && len <= 1.0f) return v / len;
  }
  return Math::Right;
}

// `direction` turned by up to `maxDegrees` about a random axis across it.
Vector3 Deviate(const Vector3& direction, float maxDegrees) {
  if (maxDegrees <= 0.0f) return direction;
  Vector3 axis = glm::cross(direction, RandomUnitVector());
  // A random vector almost parallel to `direction` gives no usable axis. Up replaces it, or Right
  // when `direction` is itself close to vertical.
  if (glm::length(axis) < 1e-4f) axis = glm::cross(direction, std::fabs(direction.y) < 0.9f ? Math::Up : Math::Right);
  return Math::AngleAxis(Random::Range(-maxDegrees, maxDegrees), axis) * direction;
}

Vector3 Snap(const Vector3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

}  // namespace

// `relative` is ignored, because a shake is always an offset around the start value.
void ShakePlugin::Startup(bool) {
  Transform& t = *transform_;
  switch (property_) {
    case TransformProperty::LocalRotation: startRotation_ = t.localRotation(); break;
    case TransformProperty::LocalScale: startVector_ = t.localScale(); break;
    default: startVector_ = t.localPosition(); break;
  }
  // Swings: each heads roughly back the way the last came, turned by up to
  // `randomness`; with fade-out they shrink and slow down toward the end.
  const int swings = std::max(2, static_cast<int>(static_cast<float>(options_.vibrato) * duration_));
  const float randomness = std::clamp(options_.randomness, 0.0f, 180.0f);
  // Offsets and times both begin with a zero entry, so 5 swings make 6 entries and each swing runs
  // between two neighbours.
  offsets_.assign(1, Vector3(0.0f));
  std::vector<float> weights;
  Vector3 direction = RandomUnitVector();
  for (int i = 0; i < swings; ++i) {
    const float fraction = static_cast<float>(i + 1) / static_cast<float>(swings);
    weights.push_back(options_.fadeOut ? fraction : 1.0f);
    // The last swing heads for zero, so the shake ends where it began.
    if (i == swings - 1) {
      offsets_.push_back(Vector3(0.0f));
      break;
    }
    if (i > 0) direction = Deviate(-direction, randomness);
    const float magnitude = options_.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(swings) : 1.0f;
    offsets_.push_back(direction * strength_ * magnitude);
  }
  // Weights become shares of the whole time. Four fading swings weigh 0.25, 0.5, 0.75 and 1, which
  // sum to 2.5 and end at 0.1, 0.3, 0.6 and 1.
  float sum = 0.0f;
  for (float w : weights) sum += w;
  times_.assign(1, 0.0f);
  float acc = 0.0f;
  for (float w : weights) {
    acc += w / sum;
    times_.push_back(acc);
  }
  // The running sum may miss 1 by rounding; the last swing has to end at exactly 1.
  times_.back() = 1.0f;
}

void ShakePlugin::Apply(float t, int) {
  // An overshooting ease cannot push a shake past its ends, and the run count is unused, so
  // incremental loops shake in place.
  t = std::clamp(t, 0.0f, 1.0f);
  Vector3 offset(0.0f);
  if (t > 0.0f && t < 1.0f) {
    // Finds the first time after t. With times 0, 0.1, 0.3, 0.6 and 1, t = 0.2 gives k = 2 and u =
    // 0.5.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(times_.begin(), times_.end(), t) - times_.begin());
    k = std::clamp<std::size_t>(k, 1, times_.size() - 1);
    float span = times_[k] - times_[k - 1];
    float u = span > 0.0f ? (t - times_[k - 1]) / span : 1.0f;
    offset = Mix(offsets_[k - 1], offsets_[k], u);
  }
  Transform& transform = *transform_;
  switch (property_) {
    case TransformProperty::LocalRotation: {
      Quaternion q = t >= 1.0f ? startRotation_ : startRotation_ * Math::Euler(options_.snapping ? Snap(offset) : offset);
      transform.SetLocalRotation(q);
      break;
    }
    case TransformProperty::LocalScale: {
      Vector3 v = startVector_ + offset;
      // Snapping rounds the whole value, not just the offset, so it is dropped at the end: a start
      // of 0.4 must come back as 0.4, not 0.
      transform.SetLocalScale(options_.snapping && t < 1.0f ? Snap(v) : v);
      break;
    }
    default: {
      Vector3 v = startVector_ + offset;
      transform.SetLocalPosition(options_.snapping && t < 1.0f ? Snap(v) : v);
      break;
    }
  }
}

// ---- Path ----

void PathPlugin::Startup(bool relative) {
  Transform& t = *transform_;
  const Vector3 start = local_ ? t.localPosition() : t.position();
  std::vector<Vector3> points;
  points.reserve(waypoints_.size() + 1);
  points.push_back(start);
  // Relative waypoints are offsets from the start, not from one another. Bézier points are never
  // dropped, because that would break their groups of three.
  for (std::size_t i = 0; i < waypoints_.size(); ++i) {
    Vector3 p = relative ? start + waypoints_[i] : waypoints_[i];
    // A path that begins where the object stands does not repeat that point.
    if (i == 0 && type_ != PathType::CubicBezier && glm::distance(p, start) <= 1e-5f) continue;
    points.push_back(p);
  }
  path_ = TweenPath(std::move(points), type_, closed_, resolution_);
}

void PathPlugin::Apply(float t, int runs) {
  Vector3 offset(0.0f);
  // An open path shifts by its start-to-end distance for each run added; a closed one ends where
  // it began and needs no shift. The shift is added outside PointAt, which clamps open paths.
  if (runs > 0 && !path_.closed()) {
    offset = (path_.anchors().back() - path_.anchors().front()) * static_cast<float>(runs);
  }
  const Vector3 position = path_.PointAt(t) + offset;
  Transform& transform = *transform_;
  if (local_) {
    transform.SetLocalPosition(position);
  } else {
    transform.SetPosition(position);
  }
  if (!lookAt_ || path_.length() <= 0.0f) return;
  // A minimum look-ahead keeps the two sampled points apart, so there is a direction to face.
  const float ahead = std::max(lookAhead_, 1e-4f);
  const float here = path_.closed() ? t : std::clamp(t, 0.0f, 1.0f);
  Vector3 direction = path_.PointAt(here + ahead) - path_.PointAt(here);
  if (!path_.closed() && glm::length(direction) < 1e-5f) {
    // At the end of an open path: keep facing the way it arrived.
    direction = path_.PointAt(1.0f) - path_.PointAt(1.0f - ahead);
  }
  // With no direction to be had, the current rotation is kept.
  if (glm::length(direction) < 1e-5f) return;
  // The right-hand factor applies first: it turns the object's chosen axis onto Forward, which the
  // look rotation then points along the path.
  const Quaternion look = Math::LookRotation(direction, up_) * Math::FromToRotation(forwardAxis_, Math::Forward);
  if (local_) {
    transform.SetLocalRotation(look);
  } else {
    transform.SetRotation(look);
  }
}

}  // namespace engine::tween_detail
