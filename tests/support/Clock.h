#pragma once

namespace testsupport {

/// The engine's clock for tests that only read it or set it up around what
/// they test. Out of line, so that those tests do not depend on the clock's
/// header and rebuild with it; tests of the clock itself use engine::Time.
struct Clock {
  static long long frameCount();
  /// Scaled time since start (in a physics step, the step's).
  static double time();
  static double unscaledTime();
  static double fixedTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float maximumDeltaTime();
  static int targetFrameRate();
  static void SetTimeScale(float scale);
  static void SetFixedDeltaTime(float step);
  /// The frame delta that frame callbacks called by hand read.
  static void SetFrameDelta(float seconds);
};

}  // namespace testsupport
