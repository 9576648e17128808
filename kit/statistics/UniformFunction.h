#pragma once
#include "kit/statistics/Histogram.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// The uniform density on the open interval (min, max); 0 at both ends.
class UniformFunction : public IFunction {
 public:
  UniformFunction(double average, double variance);
  /// Spans the histogram's smallest to largest bin centre.
  explicit UniformFunction(const Histogram& histogram);

  double Evaluate(double x) const override;
  double NonZeroHintX() const override { return nonZeroHintX; }
  bool DomainPositive() const override { return false; }

  double min = 0;
  double max = 0;
  double nonZeroHintX = 0;
};

}  // namespace Vexlo::Statistics
