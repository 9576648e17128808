#pragma once

namespace engine {

/// Easing curves. The numbers are what templates store, so they never change;
/// new curves go at the end.
enum class Ease : int {
  Unset = 0,  // the library's default curve (Tween::defaultEase)
  Linear = 1,
  InSine = 2,
  OutSine = 3,
  InOutSine = 4,
  InQuad = 5,
  OutQuad = 6,
  InOutQuad = 7,
  InCubic = 8,
  OutCubic = 9,
  InOutCubic = 10,
  InQuart = 11,
  OutQuart = 12,
  InOutQuart = 13,
  InQuint = 14,
  OutQuint = 15,
  InOutQuint = 16,
  InExpo = 17,
  OutExpo = 18,
  InOutExpo = 19,
  InCirc = 20,
  OutCirc = 21,
  InOutCirc = 22,
  InElastic = 23,
  OutElastic = 24,
  InOutElastic = 25,
  InBack = 26,
  OutBack = 27,
  InOutBack = 28,
  InBounce = 29,
  OutBounce = 30,
  InOutBounce = 31,
};

/// Overshoot of the Back curves when none is given.
inline constexpr float kDefaultBackOvershoot = 1.70158f;

/// The curve's value at t in [0, 1]. Every curve gives exactly 0 at t <= 0 and
/// exactly 1 at t >= 1, so a tween lands on its end value bit for bit.
/// `overshootOrAmplitude` is the Back overshoot or the Elastic amplitude (<= 0:
/// the default); `period` is the Elastic period (<= 0: the default).
float EaseValue(Ease ease, float t, float overshootOrAmplitude = 0.0f, float period = 0.0f);

/// The curve's name as written here ("OutBack"), "Unknown" otherwise.
const char* EaseName(Ease ease);

}  // namespace engine
