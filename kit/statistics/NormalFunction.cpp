/*
 * Evaluates the bell curve from mu and sigma; both constructors go through Set, which takes a
 * variance but stores its square root.
 */
#include "kit/statistics/NormalFunction.h"

#include <cmath>

#include "engine/core/Log.h"
#include "kit/statistics/NumberText.h"

namespace Vexlo::Statistics {

NormalFunction::NormalFunction(double average, double variance) { Set(average, variance); }

NormalFunction::NormalFunction(const Histogram& histogram) {
  double average = 0, variance = 0;
  histogram.CalcAverageAndVariance(average, variance);
  Set(average, variance);
}

void NormalFunction::Set(double average, double variance) {
  mu = average;
  // A variance of 4 becomes a sigma of 2, while the log line below shows the 4 as given.
  sigma = std::sqrt(variance);
  engine::Log::Info("NormalDistribution: " + ToText(mu) + " " + ToText(variance));
}

double NormalFunction::Evaluate(double x, double mu, double sigma) {
  double z = (x - mu) / sigma;
  return std::exp(-0.5 * z * z) / (sigma * 2.5066282746310002);
}

}  // namespace Vexlo::Statistics
