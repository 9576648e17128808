/*
 * Gives tweens their effect: each plugin reads a start in Startup and writes a value for progress
 * t in Apply. Startup has to run before Apply, because it fills the start and, for a relative
 * tween, turns an end given as an offset into an absolute one. The Mix, Add, Sub and Times
 * overloads put floats, vectors and colours behind the same names, so that ValuePlugin can be
 * written once for all of them. The runs argument shifts a value by whole start-to-end distances
 * on top of the blend.
 */
#pragma once
// What the tweens of the library animate. Internal to the tween module.
#include <functional>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenPath.h"

namespace engine::tween_detail {

// Interpolation that lands exactly on both ends and extrapolates beyond them
// for overshooting curves.
inline float Mix(float a, float b, float t) { return t == 0.0f ? a : t == 1.0f ? b : a + (b - a) * t; }
// Works per component through the scalar Mix, so each component also lands exactly on its ends. V
// needs a static length() and indexing.
template <class V>
V MixVector(const V& a, const V& b, float t) {
  V out;
  for (int i = 0; i < V::length(); ++i) out[i] = Mix(a[i], b[i], t);
  return out;
}
inline Vector2 Mix(const Vector2& a, const Vector2& b, float t) { return MixVector(a, b, t); }
inline Vector3 Mix(const Vector3& a, const Vector3& b, float t) { return MixVector(a, b, t); }
inline Vector4 Mix(const Vector4& a, const Vector4& b, float t) { return MixVector(a, b, t); }
inline Color Mix(const Color& a, const Color& b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
/// Spherical, the short way round, extrapolating outside [0, 1].
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

inline float Add(float a, float b) { return a + b; }
// Serves the types that have their own operator+. On an equally good match a non-template overload
// wins, so float and Color take their own versions.
template <class V>
V Add(const V& a, const V& b) {
  return a + b;
}
inline Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline float Sub(float a, float b) { return a - b; }
template <class V>
V Sub(const V& a, const V& b) {
  return a - b;
}
inline Color Sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline float Times(float a, float k) { return a * k; }
template <class V>
V Times(const V& a, float k) {
  return a * k;
}
inline Color Times(const Color& a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }

/// A value read and written through a getter and a setter.
template <class T>
class ValuePlugin final : public TweenPlugin {
 public:
  ValuePlugin(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  // Relative ends are resolved here: with a start of 2 and an end of 3, end_ becomes 5. Calling
  // this twice on a relative tween would add a start again.
  void Startup(bool relative) override {
    start_ = get_();
    if (relative) end_ = Add(start_, end_);
  }
  void Apply(float t, int runs) override {
    T value = Mix(start_, end_, t);
    // Each run adds the whole distance once more. From 2 to 5 at t 0.5 with runs 2, the blend
    // gives 3.5 and the shift 6, so 9.5 is set.
    if (runs != 0) value = Add(value, Times(Sub(end_, start_), static_cast<float>(runs)));
    set_(value);
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T end_, start_{};
};

/// The alpha of a colour, leaving its other channels to whoever else sets them.
class AlphaPlugin final : public TweenPlugin {
 public:
  AlphaPlugin(std::function<Color()> get, std::function<void(Color)> set, float end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  void Startup(bool relative) override {
    start_ = get_().a;
    if (relative) end_ += start_;
  }
  void Apply(float t, int runs) override {
    // Read anew on each call, not kept from Startup, so that changes made to red, green and blue
    // in the meantime survive.
    Color c = get_();
    c.a = Mix(start_, end_, t) + (end_ - start_) * static_cast<float>(runs);
    set_(c);
  }

 private:
  std::function<Color()> get_;
  std::function<void(Color)> set_;
  float end_, start_ = 0;
};

enum class TransformProperty { Position, LocalPosition, Rotation, LocalRotation, LocalScale };

// The end comes either as Euler angles with a mode or as a quaternion, depending on the
// constructor.
class RotationPlugin final : public TweenPlugin {
 public:
  RotationPlugin(Ref<Transform> transform, bool local, RotateMode mode, Vector3 endEuler)
      : transform_(transform), local_(local), mode_(mode), endEuler_(endEuler) {}
  RotationPlugin(Ref<Transform> transform, bool local, Quaternion end)
      : transform_(transform), local_(local), mode_(RotateMode::Fast), endQuaternion_(end), hasQuaternion_(true) {}
  void Startup(bool relative) override;
  void Apply(float t, int runs) override;

 private:
  Ref<Transform> transform_;
  bool local_;
  RotateMode mode_;
  Vector3 endEuler_{0.0f};
  Quaternion endQuaternion_{1, 0, 0, 0};
  // True only through the quaternion constructor, in which case endEuler_ keeps its zero default.
  bool hasQuaternion_ = false;
  Quaternion start_{1, 0, 0, 0}, end_{1, 0, 0, 0};
  Vector3 startEuler_{0.0f};
};

class ShakePlugin final : public TweenPlugin {
 public:
  ShakePlugin(Ref<Transform> transform, TransformProperty property, float duration, Vector3 strength,
              ShakeOptions options)
      : transform_(transform), property_(property), duration_(duration), strength_(strength), options_(options) {}
  void Startup(bool relative) override;
  void Apply(float t, int runs) override;

 private:
  Ref<Transform> transform_;
  TransformProperty property_;
  float duration_;
  Vector3 strength_;
  ShakeOptions options_;
  Vector3 startVector_{0.0f};
  Quaternion startRotation_{1, 0, 0, 0};
  std::vector<Vector3> offsets_;  // offsets_[0] is zero, the last one too
  std::vector<float> times_;      // progress at which each offset is reached
};

// Owns its waypoints, taken by value and moved in. SetClosed and SetLookAt only store settings and
// leave path_ as it is.
class PathPlugin final : public TweenPlugin {
 public:
  PathPlugin(Ref<Transform> transform, bool local, std::vector<Vector3> waypoints, PathType type, int resolution)
      : transform_(transform), local_(local), waypoints_(std::move(waypoints)), type_(type), resolution_(resolution) {}
  void Startup(bool relative) override;
  void Apply(float t, int runs) override;
  PathPlugin* AsPath() override { return this; }

  void SetClosed(bool closed) { closed_ = closed; }
  // Also switches looking on; without this call lookAt_ stays false. No setter here switches it
  // off again.
  void SetLookAt(float lookAhead, const Vector3& forwardAxis, const Vector3& up) {
    lookAt_ = true;
    lookAhead_ = lookAhead;
    forwardAxis_ = forwardAxis;
    up_ = up;
  }
  // Refers to the plugin's own member, so the reference must not outlive the plugin.
  const TweenPath& path() const { return path_; }

 private:
  Ref<Transform> transform_;
  bool local_;
  std::vector<Vector3> waypoints_;
  PathType type_;
  int resolution_;
  bool closed_ = false;
  bool lookAt_ = false;
  float lookAhead_ = 0.01f;
  Vector3 forwardAxis_ = Math::Forward, up_ = Math::Up;
  TweenPath path_;
};

}  // namespace engine::tween_detail
