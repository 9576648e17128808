#include "kit/statistics/Distribution.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "kit/statistics/Integration.h"
#include "kit/statistics/NumberText.h"
#include "kit/statistics/Rand64.h"
#include "kit/statistics/Statistics.h"
#include "kit/statistics/StatisticsError.h"

namespace Vexlo::Statistics {

Distribution::Distribution(std::shared_ptr<const IFunction> func, int domainEstimateIteration, double epsilon,
                           int minIntegrationIteration, int maxIntegrationIteration)
    : func(std::move(func)) {
  if (!this->func) throw std::invalid_argument("Distribution: the density is missing");
  Statistics::EstimateDistributionDomain(xMin, xMax, *this->func, domainEstimateIteration, epsilon);
  double sum = Integration::IntegrateAdaptive(*this->func, xMin, xMax, minIntegrationIteration, maxIntegrationIteration,
                                              epsilon, &cdf);
  // A zero or broken integral would turn the whole table into NaN or infinity, and every
  // sample after it into garbage.
  if (!(std::isfinite(sum) && sum > 0))
    throw StatisticsError("Distribution: the density integrates to " + ToText(sum) + " over [" + ToText(xMin) + ", " +
                          ToText(xMax) + "]");
  for (auto& entry : cdf) entry.cdf = std::min(entry.cdf / sum, 1.0);
  engine::Log::Info("Distribution N=" + std::to_string(cdf.size()) + " [" + ToText(xMin) + ", " + ToText(xMax) +
                    "] sum=" + ToText(sum));
}

double Distribution::Sample(Rand64& random) const { return InvertCdf(cdf, xMin, xMax, random.NextDouble()); }

double Distribution::InvertCdf(const std::vector<CdfEntry>& cdf, double xMin, double xMax, double y) {
  if (cdf.empty()) return xMin;
  std::size_t last = cdf.size() - 1;
  std::size_t lo = 0, hi = last;
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (cdf[mid].cdf <= y)
      lo = mid;
    else
      hi = mid;
  }
  if (y < cdf[lo].cdf) {
    // The table holds right ends only; the first leaf starts at (xMin, 0). Returning xMin
    // for all of it would pile that leaf's whole mass onto one point.
    const CdfEntry& first = cdf.front();
    return xMin + y / first.cdf * (first.x - xMin);
  }
  std::size_t i = cdf[hi].cdf <= y ? hi : lo;
  if (i == last) return xMax;
  const CdfEntry& a = cdf[i];
  const CdfEntry& b = cdf[i + 1];
  double rise = b.cdf - a.cdf;
  // Only a hand-made table with a flat step can get here with nothing to divide by.
  if (!(rise > 0)) return a.x;
  return a.x + (y - a.cdf) / rise * (b.x - a.x);
}

}  // namespace Vexlo::Statistics
