#pragma once
#include "kit/statistics/IDistribution.h"
#include "kit/statistics/LogNormalFunction.h"

namespace Vexlo::Statistics {

/// The log-normal density with a sampler: exp of a normal value.
class LogNormalDistribution : public LogNormalFunction, public IDistribution {
 public:
  /// Fitted so that samples have this mean and variance.
  LogNormalDistribution(double average, double variance);

  double Sample(Rand64& random) const override;
};

}  // namespace Vexlo::Statistics
