#pragma once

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
  static float deltaTime() { return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime; }
  static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
  static float fixedDeltaTime() { return s.fixedDeltaTime; }
  static void SetFixedDeltaTime(float step) { s.fixedDeltaTime = step > 1e-5f ? step : 1e-5f; }
  static float maximumDeltaTime() { return s.maximumDeltaTime; }
  static void SetMaximumDeltaTime(float cap) { s.maximumDeltaTime = cap; }
  static float timeScale() { return s.timeScale; }
  static void SetTimeScale(float scale) { s.timeScale = scale < 0.0f ? 0.0f : scale; }
  /// Scaled time since start (in a physics step: the step's time).
  static double time() { return s.inFixedTimeStep ? s.fixedTime : s.time; }
  static double unscaledTime() { return s.unscaledTime; }
  static double fixedTime() { return s.fixedTime; }
  static double realtimeSinceStartup() { return s.realtimeSinceStartup; }
  static long long frameCount() { return s.frameCount; }
  static bool inFixedTimeStep() { return s.inFixedTimeStep; }
  /// -1 means "as fast as the platform allows".
  static int targetFrameRate() { return s.targetFrameRate; }
  static void SetTargetFrameRate(int rate) { s.targetFrameRate = rate; }


  /// For the frame loop and tests.
  static TimeState& Mutable() { return s; }
  static void Reset() { s = TimeState{}; }

 private:
  static inline TimeState s{};
};

}  // namespace engine
