#pragma once
#include "kit/statistics/Histogram.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// The normal density with mean mu and standard deviation sigma.
class NormalFunction : public IFunction {
 public:
  NormalFunction(double average, double variance);
  /// Fitted to the histogram's average and variance.
  explicit NormalFunction(const Histogram& histogram);

  static double Evaluate(double x, double mu, double sigma);

  double Evaluate(double x) const override { return Evaluate(x, mu, sigma); }
  double NonZeroHintX() const override { return mu; }
  bool DomainPositive() const override { return false; }

  double mu = 0;
  double sigma = 0;

 private:
  void Set(double average, double variance);
};

}  // namespace Vexlo::Statistics
