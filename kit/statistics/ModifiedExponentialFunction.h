#pragma once
#include <optional>
#include <vector>

#include "kit/statistics/Histogram.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// f(x) = c·exp(-(a·x)^b) on positive x, with c normalising it. Fitted either to a
/// histogram by maximum likelihood or to a mean and variance, both by gradient descent
/// over (a, b). The integration settings are passed through to the domain search and the
/// adaptive integration.
class ModifiedExponentialFunction : public IFunction {
 public:
  class LikelihoodFunc;
  class ErrorFunc;

  /// Maximum-likelihood fit. broadSearchStepA and broadSearchStepB are accepted but the
  /// broad phase uses its own steps (0.1 for a, 0.05 for b).
  ModifiedExponentialFunction(const Histogram& histogram, int domainEstimateIteration, double epsilon,
                              int minIntegrationIteration, int maxIntegrationIteration, int optimizeOuterIteration,
                              int optimizeInnerIteration, double optimizeSpeed, double broadSearchStepA,
                              double broadSearchStepB);
  /// Moment fit, see CalcParameters.
  ModifiedExponentialFunction(double average, double variance, int domainEstimateIteration, double epsilon,
                              int minIntegrationIteration, int maxIntegrationIteration, int optimizeOuterIteration,
                              int optimizeInnerIteration, double optimizeSpeed);

  /// Finds a, b whose normalised density has the given mean and variance, and its c.
  static void CalcParameters(double& a, double& b, double& c, double average, double variance, int domainEstimateIteration,
                             double epsilon, int minIntegrationIteration, int maxIntegrationIteration,
                             int optimizeOuterIteration, int optimizeInnerIteration, double optimizeSpeed);

  /// Evaluates the moment-fit error on a resolution × resolution grid around (1/average, 1),
  /// appending each error to errors (cleared first). Returns the best grid point's function,
  /// or nothing when resolution <= 0.
  static std::optional<ModifiedExponentialFunction> PlotError(double& minError, double& bestA, double& bestB,
                                                              std::vector<double>& errors, double average, double variance,
                                                              int domainEstimateIteration, double epsilon,
                                                              int minIntegrationIteration, int maxIntegrationIteration,
                                                              int resolution, double aStep, double bStep);

  double Evaluate(double x) const override;
  double NonZeroHintX() const override { return 0; }
  bool DomainPositive() const override { return true; }

  /// ln(f(x)/c) = -(a·x)^b.
  double EvaluateLogVariablePart(double x) const;
  /// c = c / the integral of f.
  void Normalize(int domainEstimateIteration, double epsilon, int minIntegrationIteration, int maxIntegrationIteration);

  double a = 0;
  double b = 0;
  double c = 0;

 private:
  /// Starts at c = 1 and normalises.
  ModifiedExponentialFunction(double a, double b, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                              int maxIntegrationIteration);
};

/// The negative log-likelihood of a histogram under the normalised function for (a, b).
class ModifiedExponentialFunction::LikelihoodFunc : public IFunction2 {
 public:
  LikelihoodFunc(Histogram histogram, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                 int maxIntegrationIteration);

  /// The largest double, without integrating, for a <= 0 or b <= 0 or when the function
  /// for (a, b) cannot be normalised.
  double Evaluate(double a, double b) override;
  /// Central differences with half steps.
  void PartialDifferentiate(double& da, double& db, double a, double b, double epsilon) override;

  /// The normalised function built by the last evaluation, if any.
  const std::optional<ModifiedExponentialFunction>& LastFunc() const { return lastFunc; }

  Histogram histogram;
  int domainEstimateIteration;
  double epsilon;
  int minIntegrationIteration;
  int maxIntegrationIteration;

 private:
  std::optional<ModifiedExponentialFunction> lastFunc;
};

/// Squared relative distance of the normalised function's mean and variance from targets.
class ModifiedExponentialFunction::ErrorFunc : public IFunction2 {
 public:
  ErrorFunc(double average, double variance, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
            int maxIntegrationIteration);

  /// The largest double, without integrating, for a <= 0 or b <= 0 or when the function
  /// for (a, b) cannot be normalised.
  double Evaluate(double a, double b) override;
  /// Forward differences.
  void PartialDifferentiate(double& da, double& db, double a, double b, double epsilon) override;

  const std::optional<ModifiedExponentialFunction>& LastFunc() const { return lastFunc; }

  double average;
  double variance;
  int domainEstimateIteration;
  double epsilon;
  int minIntegrationIteration;
  int maxIntegrationIteration;

 private:
  std::optional<ModifiedExponentialFunction> lastFunc;
};

}  // namespace Vexlo::Statistics
