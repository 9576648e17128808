#pragma once
#include "engine/core/Services.h"

namespace engine {

struct TimeState {
  double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f, timeScale = 1;
  long long frameCount = 0;
  bool inFixedTimeStep = false;
  int targetFrameRate = -1;
};
/// The frame clock. The frame loop writes it; everything else reads it.
/// Inside a physics step deltaTime reads as the fixed step, as callers of a
/// step expect.
class Time {
 public:
  static float deltaTime() {
    const TimeState& s = S();
    return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime;
  }
  static float unscaledDeltaTime() { return S().unscaledDeltaTime; }
  static float fixedDeltaTime() { return S().fixedDeltaTime; }
  static void SetFixedDeltaTime(float step) { S().fixedDeltaTime = step > 1e-5f ? step : 1e-5f; }
  static float maximumDeltaTime() { return S().maximumDeltaTime; }
  static void SetMaximumDeltaTime(float cap) { S().maximumDeltaTime = cap; }
  static float timeScale() { return S().timeScale; }
  static void SetTimeScale(float scale) { S().timeScale = scale < 0.0f ? 0.0f : scale; }
  /// Scaled time since start (in a physics step: the step's time).
  static double time() {
    const TimeState& s = S();
    return s.inFixedTimeStep ? s.fixedTime : s.time;
  }
  static double unscaledTime() { return S().unscaledTime; }
  static double fixedTime() { return S().fixedTime; }
  static double realtimeSinceStartup() { return S().realtimeSinceStartup; }
  static long long frameCount() { return S().frameCount; }
  static bool inFixedTimeStep() { return S().inFixedTimeStep; }
  /// -1 means "as fast as the platform allows".
  static int targetFrameRate() { return S().targetFrameRate; }
  static void SetTargetFrameRate(int rate) { S().targetFrameRate = rate; }

  /// For the frame loop and tests.
  static TimeState& Mutable() { return S(); }
  static void Reset() { S() = TimeState{}; }

 private:
  static TimeState& S() { return Services::Current().Get<TimeState>(); }
};

}  // namespace engine
