/*
 * Draws log-normal samples by shifting and scaling a standard normal draw with the inherited
 * parameters, then taking the exponential.
 */
#include "kit/statistics/LogNormalDistribution.h"

#include <cmath>

#include "kit/statistics/NormalDistribution.h"

namespace Vexlo::Statistics {

LogNormalDistribution::LogNormalDistribution(double average, double variance) : LogNormalFunction(average, variance) {}

double LogNormalDistribution::Sample(Rand64& random) const {
  return std::exp(mu + sigma * NormalDistribution::SampleStandard(random));
}

}  // namespace Vexlo::Statistics
