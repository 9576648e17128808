#pragma once
#include "kit/statistics/Histogram.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// f(x) = (1/average)·exp(-x/average) on positive x.
class ExponentialFunction : public IFunction {
 public:
  explicit ExponentialFunction(double average);
  /// Fitted to the histogram's average.
  explicit ExponentialFunction(const Histogram& histogram);

  double Evaluate(double x) const override;
  double NonZeroHintX() const override { return 0; }
  bool DomainPositive() const override { return true; }

  double average;
};

}  // namespace Vexlo::Statistics
