#pragma once
#include <cstdint>

namespace Vexlo::Statistics {

/// A 64-bit xorshift generator (shifts 21, 35, 4) with its own conversion to doubles.
/// The state is never 0: xorshift maps 0 to 0 for ever.
class Rand64 {
 public:
  /// Seeded from the clock in 100-nanosecond ticks.
  Rand64();
  /// Seeded with the seed's bits; a seed of 0 takes the clock instead.
  explicit Rand64(std::int64_t seed);

  /// A double in [0, 1). Throws StatisticsError in the one case where x - 1 rounds up to 2^64.
  double NextDouble() {
    Update();
    double r = ToDouble(x - 1) * 5.421010862427522e-20;
    if (!(r < 1)) ThrowRoundingError(r);
    return r;
  }

  /// min + (state mod (maxExclusive - min)); throws std::invalid_argument unless maxExclusive > min.
  std::uint64_t Range(std::uint64_t min, std::uint64_t maxExclusive);

  /// The current state, for reproducing a run.
  std::uint64_t State() const { return x; }

  /// Draws 100000 values from a clock-seeded generator into 100000 bins and logs
  /// "Average: <mean> filled=<non-empty bins>".
  static void Test();

 private:
  void Update() {
    x ^= x >> 21;
    x ^= x << 35;
    x ^= x >> 4;
  }
  [[noreturn]] void ThrowRoundingError(double r) const;

  // v rounded to the nearest double. Both halves convert exactly and the sum rounds once,
  // so this equals a direct conversion, without the sign branch that direct unsigned
  // conversions take (and mispredict half the time here).
  static double ToDouble(std::uint64_t v) {
    return static_cast<double>(static_cast<std::int64_t>(v >> 32)) * 4294967296.0 +
           static_cast<double>(static_cast<std::int64_t>(v & 0xffffffffu));
  }

  std::uint64_t x;
};

}  // namespace Vexlo::Statistics
