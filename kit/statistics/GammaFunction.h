/*
 * Holds a gamma density as three public numbers that construction computes together and evaluation
 * reads as they are.
 */
#pragma once
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// The gamma density normalization·x^(k-1)·exp(-x/theta), fitted to a mean and variance.
class GammaFunction : public IFunction {
 public:
  GammaFunction(double average, double variance, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                int maxIntegrationIteration);

  static void CalcParameters(double& k, double& theta, double& normalization, double average, double variance,
                             int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                             int maxIntegrationIteration);

  double Evaluate(double x) const override;
  // The mean of the density, equal to the average it was fitted to.
  double NonZeroHintX() const override { return k * theta; }
  bool DomainPositive() const override { return true; }

  double k = 0;
  double theta = 0;
  // Depends on both k and theta; changing either alone leaves a density that no longer integrates
  // to one.
  double normalization = 0;
};

}  // namespace Vexlo::Statistics
