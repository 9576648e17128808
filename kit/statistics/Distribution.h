#pragma once
#include <memory>
#include <vector>

#include "kit/statistics/IDistribution.h"
#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// Samples any density by inverting its cumulative table. Immutable once built.
class Distribution : public IFunction, public IDistribution {
 public:
  /// Estimates the density's domain, integrates it into a table and normalises the table.
  /// Throws StatisticsError when the density is NaN during the domain search or its
  /// integral is not a positive finite number.
  Distribution(std::shared_ptr<const IFunction> func, int domainEstimateIteration, double epsilon,
               int minIntegrationIteration, int maxIntegrationIteration);

  double Sample(Rand64& random) const override;

  /// The table's inverse at y, linear between neighbouring entries: below the first entry
  /// between (xMin, 0) and it, xMax at or above the last entry.
  static double InvertCdf(const std::vector<CdfEntry>& cdf, double xMin, double xMax, double y);

  double Evaluate(double x) const override { return func->Evaluate(x); }
  double NonZeroHintX() const override { return func->NonZeroHintX(); }
  bool DomainPositive() const override { return func->DomainPositive(); }

  double RangeMin() const { return xMin; }
  double RangeMax() const { return xMax; }
  const std::vector<CdfEntry>& Cdf() const { return cdf; }

 private:
  std::shared_ptr<const IFunction> func;
  std::vector<CdfEntry> cdf;
  double xMin = 0;
  double xMax = 0;
};

}  // namespace Vexlo::Statistics
