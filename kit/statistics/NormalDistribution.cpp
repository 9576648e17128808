/*
 * Turns two uniform draws from Rand64 into one standard normal value, which Sample then scales by
 * sigma and shifts by mu.
 */
#include "kit/statistics/NormalDistribution.h"

#include <cmath>
#include <limits>

#include "kit/statistics/Rand64.h"

namespace Vexlo::Statistics {

NormalDistribution::NormalDistribution(double average, double variance) : NormalFunction(average, variance) {}

double NormalDistribution::SampleStandard(Rand64& random) {
  double u1 = random.NextDouble();
  double u2 = random.NextDouble();
  // ln 0 is -inf; the smallest subnormal keeps the radius finite (about 38.6).
  if (u1 == 0) u1 = std::numeric_limits<double>::denorm_min();
  // NextDouble stays below 1, so the logarithm is negative and the root is real.
  return std::sin(6.283185307179586 * u2) * std::sqrt(-2 * std::log(u1));
}

double NormalDistribution::Sample(Rand64& random) const { return mu + sigma * SampleStandard(random); }

}  // namespace Vexlo::Statistics
