#pragma once
#include "kit/statistics/IDistribution.h"
#include "kit/statistics/NormalFunction.h"

namespace Vexlo::Statistics {

/// The normal density with a Box–Muller sampler.
class NormalDistribution : public NormalFunction, public IDistribution {
 public:
  NormalDistribution(double average, double variance);

  /// A standard normal value (the sine branch of Box–Muller); finite even when u1 is 0.
  static double SampleStandard(Rand64& random);

  double Sample(Rand64& random) const override;
};

}  // namespace Vexlo::Statistics
