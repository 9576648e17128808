#pragma once
#include "kit/statistics/ExponentialFunction.h"
#include "kit/statistics/IDistribution.h"

namespace Vexlo::Statistics {

/// The exponential density with a closed-form sampler: -average·ln(1 - u).
class ExponentialDistribution : public ExponentialFunction, public IDistribution {
 public:
  explicit ExponentialDistribution(double average);

  double Sample(Rand64& random) const override;
};

}  // namespace Vexlo::Statistics
