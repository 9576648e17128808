#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/statistics/IDistribution.h"
#include "kit/statistics/IFunction.h"
#include "kit/statistics/Rand64.h"

namespace Vexlo::Statistics {

/// Numerical operations on densities of one variable and on samples drawn from them.
/// Settings shared by many calls: domainEstimateIteration and epsilon drive the domain
/// search; min/maxIntegrationIteration bound the adaptive integration, whose tolerance
/// is the same epsilon.
class Statistics {
 public:
  /// Walks out from func's NonZeroHintX with doubling steps until |func| < epsilon on
  /// each side. Both ends stay at the hint when maxIteration <= 0. A NaN throws StatisticsError.
  static void EstimateDistributionDomain(double& minX, double& maxX, const IFunction& func, int maxIteration, double epsilon);

  static double IntegrateDistribution(const IFunction& func, int domainEstimateIteration, double epsilon,
                                      int minIntegrationIteration, int maxIntegrationIteration);

  /// The integral of x·f(x); func is taken as normalised.
  static double CalcDistributionAverage(const IFunction& func, int domainEstimateIteration, double epsilon,
                                        int minIntegrationIteration, int maxIntegrationIteration);
  static double CalcDistributionAverage(const IFunction& func, double xMin, double xMax, double epsilon,
                                        int minIntegrationIteration, int maxIntegrationIteration);
  /// The integral of x²·f(x); func is taken as normalised.
  static double CalcDistributionSqAverage(const IFunction& func, int domainEstimateIteration, double epsilon,
                                          int minIntegrationIteration, int maxIntegrationIteration);
  static double CalcDistributionSqAverage(const IFunction& func, double xMin, double xMax, double epsilon,
                                          int minIntegrationIteration, int maxIntegrationIteration);
  /// Returns the variance; avg receives the mean. The domain is estimated once for both.
  static double CalcDistributionVariance(double& avg, const IFunction& func, int domainEstimateIteration, double epsilon,
                                         int minIntegrationIteration, int maxIntegrationIteration);

  /// Area, mean and variance of func on [xMin, xMax] by the trapezoid rule on sampleCount points.
  static void CalcProbabilityDensityAmounts(double& area, double& xAverage, double& xVariance, const IFunction& func,
                                            double xMin, double xMax, int sampleCount);

  /// Writes "x, func1(x), func2(x)" lines for n points spread evenly over [xMin, xMax].
  /// Returns false (and logs an error) when the file cannot be written.
  static bool DumpFunctions(const IFunction& func1, const IFunction& func2, double xMin, double xMax, int n,
                            const std::string& filaname);
  /// Writes "x, f1(x), f2(x), ..." lines for x = epsilon + i·step.
  /// Returns false (and logs an error) when the file cannot be written.
  static bool DumpPositiveDistributionsToCsv(const std::vector<const IFunction*>& funcs, int sampleCount, double step,
                                             const std::string& filaname, double epsilon);

  /// The Gamma function Γ(x) by quadrature of t^(x-1)·e^-t.
  static double GammaFunction(double x, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                              int maxIntegrationIteration);

  /// Mean and variance of samples[offset .. offset + count); throws std::out_of_range past the end.
  static void SampleProbabilityDensityAmounts(float& xAverage, float& xVariance, std::span<const float> samples, int offset,
                                              int count);
  static void SampleProbabilityDensityAmounts(double& xMin, double& xMax, double& xAverage, double& xVariance,
                                              const IDistribution& dist, Rand64& random, std::int64_t sampleCount);
  static void SampleProbabilityDensityAmounts(double& xAverage, double& xVariance, const IDistribution& dist,
                                              Rand64& random, std::int64_t sampleCount);
  static double CalcSampledAverage(const IDistribution& dist, Rand64& random, std::int64_t sampleCount);
};

}  // namespace Vexlo::Statistics
