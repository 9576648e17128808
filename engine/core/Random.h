#pragma once
#include <cstdint>
#include <random>

#include "engine/core/Services.h"

namespace engine {

/// The engine's random numbers: one seeded stream, so a headless run with a
/// given seed replays exactly.
class Random {
 public:
  static void InitState(std::uint64_t seed) { engine_().seed(seed); }
  /// In [0, 1].
  static float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_()); }
  /// Floats: in [min, max]; integers: in [min, max).
  static float Range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * value();
  }
  static int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_());
  }
  static std::mt19937_64& engine_() { return Services::Current().Get<State>().generator; }

 private:
  struct State {
    std::mt19937_64 generator{12345};
  };
};

}  // namespace engine
