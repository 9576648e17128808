/*
 * Checks the easing curves at their ends, at points worked out by hand, for symmetry and for
 * overshoot. Each test calls EaseValue with a curve and a time fraction, plus an overshoot amount
 * in one case, and keeps no state between calls. The end values are compared exactly, values
 * inside the run within a small tolerance. Loops over several curves use SCOPED_TRACE so that a
 * failure names its curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EaseValue;

// Linear plus ten families of In, Out and InOut. The list is kept by hand, so a new curve gets no
// end-point check until it is added here.
constexpr Ease kAllCurves[] = {
    Ease::Linear,     Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,  Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,   Ease::OutBack,      Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
  for (Ease e : kAllCurves) {
    SCOPED_TRACE(engine::EaseName(e));
    // Exact equality rules out using the bare formula everywhere: 2^(10t - 10), the textbook
    // InExpo, gives about 0.001 at t = 0 instead of 0.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    // Outside the run the curve holds its ends.
    EXPECT_EQ(EaseValue(e, -0.25f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.25f), 1.0f);
  }
}

// One row of the table below: the curve, the time fraction fed in and the value that must come
// back.
struct Point {
  Ease ease;
  float t;
  float expected;
};

// Reference values worked out by hand from the curves' textbook definitions.
TEST(Ease, ValuesInsideTheRunMatchTheCurves) {
  // Two rows traced: InOutQuad at 0.25 is 2 x 0.25 x 0.25 = 0.125, and at 0.75 it is 1 - 2 x 0.25
  // x 0.25 = 0.875. The Back and Elastic curves leave the range 0 to 1 inside the run, hence the
  // negative values and those above 1.
  const Point points[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InCirc, 0.5f, 0.13397460f},
      {Ease::OutCirc, 0.5f, 0.86602540f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.2f, 0.3025f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(std::string(engine::EaseName(p.ease)) + " at " + std::to_string(p.t));
    EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 2e-6f);
  }
}

// In and Out are mirror images; InOut is point-symmetric about the middle.
TEST(Ease, InIsTheMirrorOfOutAndInOutIsSymmetric) {
  // The order within a row matters: the checks read index 0 as In, 1 as Out and 2 as InOut.
  const Ease families[][3] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},         {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},         {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack},         {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
  };
  for (auto& f : families) {
    SCOPED_TRACE(engine::EaseName(f[0]));
    // Samples fall at 0.05, 0.15 and so on up to 0.95, clear of both ends and of the middle, where
    // the halves of an InOut curve meet.
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
      // For the Quad family at t = 0.25, In gives 0.0625 and Out at 0.75 gives 0.9375, which add
      // up to 1.
      EXPECT_NEAR(EaseValue(f[0], t), 1.0f - EaseValue(f[1], 1.0f - t), 1e-5f) << "t=" << t;
      EXPECT_NEAR(EaseValue(f[2], t) + EaseValue(f[2], 1.0f - t), 1.0f, 1e-5f) << "t=" << t;
    }
  }
}

TEST(Ease, OutBackOvershootsByAboutATenthAndMoreWithALargerOvershoot) {
  float peak = 0.0f, peakStrong = 0.0f;
  // A thousand steps are fine enough to catch the top of the curve without solving for it.
  for (int i = 1; i < 1000; ++i) {
    float t = i / 1000.0f;
    peak = std::max(peak, EaseValue(Ease::OutBack, t));
    peakStrong = std::max(peakStrong, EaseValue(Ease::OutBack, t, 3.0f));
  }
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(peak, 1.11f);
  // By the textbook formula an overshoot of 3 peaks at 1.25, against about 1.10 for the default,
  // so the margin of 0.05 is easily met.
  EXPECT_GT(peakStrong, peak + 0.05f);
}

}  // namespace
