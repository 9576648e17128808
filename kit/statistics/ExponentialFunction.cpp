/*
 * Evaluates the exponential density from a single average, given directly or taken from a
 * histogram.
 */
#include "kit/statistics/ExponentialFunction.h"

#include <cmath>

namespace Vexlo::Statistics {

ExponentialFunction::ExponentialFunction(double average) : average(average) {}

ExponentialFunction::ExponentialFunction(const Histogram& histogram) : average(histogram.CalcAverage()) {}

// An average of 2 gives 0.5 at x = 0.
double ExponentialFunction::Evaluate(double x) const { return (1 / average) * std::exp(-x / average); }

}  // namespace Vexlo::Statistics
