/*
 * Maps a progress value to an eased one for each curve in Ease. EaseValue settles the two ends and
 * the default parameters, then picks a formula; the power, elastic and bounce families go through
 * the helpers above it, and the rest are written in place. The functions keep no state, so a
 * result depends only on the arguments.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;

// Four pieces of one parabola, each shifted to its own low point: 0, 0.75, 0.9375 and 0.984375.
// Neighbouring pieces meet at 1, which makes the bounces: at t = 1/2.75 the first gives 7.5625 /
// 2.75² = 1, and the second starts from 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// The power curves differ only in their exponent.
float InPow(float t, int n) { return Pow(t, n); }
// The in curve turned around in both time and value: for n = 2, t = 0.25 gives 1 - 0.75² = 0.4375.
float OutPow(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
float InOutPow(float t, int n) {
  // The factor makes both halves meet at 0.5: for n = 3, t = 0.25 gives 4 * 0.0156 = 0.0625, and t
  // = 0.75 gives 1 - 0.125 / 2 = 0.9375.
  if (t < 0.5f) return Pow(2.0f, n - 1) * Pow(t, n);
  return 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

// The amplitude only matters above 1: below it the curve would not reach its ends.
float Elastic(float t, float amplitude, float period, bool in) {
  // Also keeps the argument of asin at or below 1.
  float a = amplitude < 1.0f ? 1.0f : amplitude;
  // The phase shift that makes the wave start or end exactly on target: at t = 0 the out curve is
  // a * (-1/a) + 1 = 0. With amplitude 1 it is a quarter of the period, 0.075 for a period of 0.3.
  float s = period / (2.0f * kPi) * std::asin(1.0f / a);
  if (in) {
    t -= 1.0f;
    return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period));
  }
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period) + 1.0f;
}

}  // namespace

// Only t is limited to 0..1, not the result: back and elastic curves go outside that range on the
// way, and callers must cope with it.
float EaseValue(Ease ease, float t, float overshootOrAmplitude, float period) {
  // The ends are returned exactly because some formulas miss them: InExpo would give 2^-10, about
  // 0.001, at t = 0.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // One argument serves two families, as overshoot for back and as amplitude for elastic; zero or
  // less selects the default of each.
  const float back = overshootOrAmplitude > 0.0f ? overshootOrAmplitude : kDefaultBackOvershoot;
  const float amplitude = overshootOrAmplitude > 0.0f ? overshootOrAmplitude : 1.0f;
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt((2.0f - t) * t);
    case Ease::InOutCirc:
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      return 0.5f * (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f);
    case Ease::InElastic: return Elastic(t, amplitude, period > 0.0f ? period : 0.3f, true);
    case Ease::OutElastic: return Elastic(t, amplitude, period > 0.0f ? period : 0.3f, false);
    case Ease::InOutElastic: {
      // Each half runs a whole elastic curve in half the time, with a longer default period than
      // the one-sided curves.
      float p = period > 0.0f ? period : 0.45f;
      if (t < 0.5f) return 0.5f * Elastic(2.0f * t, amplitude, p, true);
      return 0.5f + 0.5f * Elastic(2.0f * t - 1.0f, amplitude, p, false);
    }
    // Negative while t is below back / (back + 1), which is the pull backwards: with back = 1.5, t
    // = 0.3 gives 0.09 * (0.75 - 1.5) = -0.0675.
    case Ease::InBack: return t * t * ((back + 1.0f) * t - back);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return u * u * ((back + 1.0f) * u + back) + 1.0f;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would also halve the swing; the larger overshoot makes
      // up for it. For an overshoot of 1.70158 both this curve and InBack dip to about -0.1.
      float s = back * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
      u -= 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // At t = 0.25 this is 0.5 * (1 - OutBounce(0.5)) = 0.5 * (1 - 0.765625), about 0.117.
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f + 0.5f * OutBounce(2.0f * t - 1.0f);
  }
  // A value without a case behaves as linear.
  return t;
}

// Returns string literals, which the caller must not free. A new curve needs a case here and in
// EaseValue, or it is named "Unknown" and runs linearly.
const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Unset: return "Unset";
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InQuart: return "InQuart";
    case Ease::OutQuart: return "OutQuart";
    case Ease::InOutQuart: return "InOutQuart";
    case Ease::InQuint: return "InQuint";
    case Ease::OutQuint: return "OutQuint";
    case Ease::InOutQuint: return "InOutQuint";
    case Ease::InExpo: return "InExpo";
    case Ease::OutExpo: return "OutExpo";
    case Ease::InOutExpo: return "InOutExpo";
    case Ease::InCirc: return "InCirc";
    case Ease::OutCirc: return "OutCirc";
    case Ease::InOutCirc: return "InOutCirc";
    case Ease::InElastic: return "InElastic";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InOutElastic: return "InOutElastic";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InBounce: return "InBounce";
    case Ease::OutBounce: return "OutBounce";
    case Ease::InOutBounce: return "InOutBounce";
  }
  return "Unknown";
}

}  // namespace engine
