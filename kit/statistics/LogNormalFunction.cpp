/*
 * Evaluates a log-normal density whose parameters come in closed form from a mean and variance, or
 * from a histogram's logarithms.
 */
#include "kit/statistics/LogNormalFunction.h"

#include <cmath>

#include "engine/core/Log.h"
#include "kit/statistics/NormalFunction.h"
#include "kit/statistics/NumberText.h"

namespace Vexlo::Statistics {

LogNormalFunction::LogNormalFunction(double average, double variance) : nonZeroHintX(average) {
  CalcParameters(mu, sigma, average, variance);
}

LogNormalFunction::LogNormalFunction(const Histogram& histogram) {
  double la = 0, lv = 0;
  histogram.CalcLogAverageAndVariance(la, lv);
  nonZeroHintX = std::exp(la);
  engine::Log::Warning("LogNormalFunction average: " + ToText(la) + " E(X)=" + ToText(std::exp(la)) +
                       " variance: " + ToText(lv) + " non0HintX:" + ToText(nonZeroHintX));
  mu = la;
  sigma = std::sqrt(lv);
}

void LogNormalFunction::CalcParameters(double& mu, double& sigma, double average, double variance) {
  double sq = average * average;
  // Average 2 and variance 12 give mu = ln(4/√16) = 0 and sigma = √ln 4 ≈ 1.18.
  mu = std::log(sq / std::sqrt(sq + variance));
  sigma = std::sqrt(std::log(variance / sq + 1));
}

// Dividing by x accounts for the change of variable from ln x; without it the density would not
// integrate to one.
double LogNormalFunction::Evaluate(double x) const { return NormalFunction::Evaluate(std::log(x), mu, sigma) / x; }

}  // namespace Vexlo::Statistics
