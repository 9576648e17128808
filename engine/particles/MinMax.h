#pragma once
#include <random>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

/// A particle setting that is either one constant or drawn anew, for every
/// particle, between two constants.
///
/// In templates: a number (constant), a pair [min, max] (two constants), or
/// {"mode": 0|1, "constant": c, "constantMin": a, "constantMax": b}.
struct MinMaxCurve {
  enum class Mode { Constant = 0, TwoConstants = 1 };
  Mode mode = Mode::Constant;
  float constant = 0.0f;
  float constantMin = 0.0f;
  float constantMax = 0.0f;

  MinMaxCurve() = default;
  MinMaxCurve(float value) : constant(value), constantMin(value), constantMax(value) {}
  MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constant(max), constantMin(min), constantMax(max) {}

  /// The constant, or the point `t` (0..1) of the way from min to max.
  float Evaluate(float t) const {
    return mode == Mode::Constant ? constant : constantMin + (constantMax - constantMin) * t;
  }
  template <class Rng>
  float Sample(Rng& rng) const {
    if (mode == Mode::Constant) return constant;
    return Evaluate(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
  }
  /// The largest value it can take, for bounds and buffer sizes.
  float Max() const { return mode == Mode::Constant ? constant : std::max(constantMin, constantMax); }
  /// "3" for a constant, "3..5" for two constants.
  std::string ToString() const;

  /// Equal when they give the same values; the unused members do not count.
  friend bool operator==(const MinMaxCurve& a, const MinMaxCurve& b) {
    if (a.mode != b.mode) return false;
    return a.mode == Mode::Constant ? a.constant == b.constant
                                    : a.constantMin == b.constantMin && a.constantMax == b.constantMax;
  }
};

/// A colour setting: one colour, or a random blend between two for every particle.
///
/// In templates: a colour {"r","g","b","a"}, or {"mode": 1, "colorMin": {...}, "colorMax": {...}}.
struct MinMaxGradient {
  enum class Mode { Color = 0, TwoColors = 1 };
  Mode mode = Mode::Color;
  engine::Color color = engine::Color::White();
  engine::Color colorMin = engine::Color::White();
  engine::Color colorMax = engine::Color::White();

  MinMaxGradient() = default;
  MinMaxGradient(const engine::Color& c) : color(c), colorMin(c), colorMax(c) {}
  MinMaxGradient(const engine::Color& a, const engine::Color& b) : mode(Mode::TwoColors), color(b), colorMin(a), colorMax(b) {}

  engine::Color Evaluate(float t) const { return mode == Mode::Color ? color : engine::Color::Lerp(colorMin, colorMax, t); }
  template <class Rng>
  engine::Color Sample(Rng& rng) const {
    if (mode == Mode::Color) return color;
    return Evaluate(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
  }

  friend bool operator==(const MinMaxGradient& a, const MinMaxGradient& b) {
    if (a.mode != b.mode) return false;
    return a.mode == Mode::Color ? a.color == b.color : a.colorMin == b.colorMin && a.colorMax == b.colorMax;
  }
};

template <>
struct FieldCodec<MinMaxCurve> {
  static void Write(Json& out, const MinMaxCurve& v);
  static void Read(const Json& in, MinMaxCurve& v, ReadContext& ctx);
};
template <>
struct FieldCodec<MinMaxGradient> {
  static void Write(Json& out, const MinMaxGradient& v);
  static void Read(const Json& in, MinMaxGradient& v, ReadContext& ctx);
};

}  // namespace engine
