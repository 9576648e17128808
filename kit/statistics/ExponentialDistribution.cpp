/*
 * Draws exponentially distributed values by inverting the cumulative function, using the average
 * held by the base class.
 */
#include "kit/statistics/ExponentialDistribution.h"

#include <cmath>

#include "kit/statistics/Rand64.h"

namespace Vexlo::Statistics {

ExponentialDistribution::ExponentialDistribution(double average) : ExponentialFunction(average) {}

// With an average of 2, a draw of 0.5 gives about 1.39.
double ExponentialDistribution::Sample(Rand64& random) const { return -average * std::log(1 - random.NextDouble()); }

}  // namespace Vexlo::Statistics
