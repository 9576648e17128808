#pragma once
#include "kit/statistics/Histogram.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// The log-normal density: ln x is normal with mean mu and standard deviation sigma.
class LogNormalFunction : public IFunction {
 public:
  /// Fitted so that the density's own mean and variance are average and variance.
  LogNormalFunction(double average, double variance);
  /// Fitted to the mean and variance of the histogram's log bin centres.
  explicit LogNormalFunction(const Histogram& histogram);

  static void CalcParameters(double& mu, double& sigma, double average, double variance);

  double Evaluate(double x) const override;
  double NonZeroHintX() const override { return nonZeroHintX; }
  bool DomainPositive() const override { return true; }

  double mu = 0;
  double sigma = 0;
  double nonZeroHintX = 0;
};

}  // namespace Vexlo::Statistics
