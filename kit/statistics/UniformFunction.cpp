/*
 * Builds a flat density from a mean and variance or from a histogram's range.
 */
#include "kit/statistics/UniformFunction.h"

#include <cmath>

#include "engine/core/Log.h"
#include "kit/statistics/NumberText.h"

namespace Vexlo::Statistics {

UniformFunction::UniformFunction(double average, double variance) : nonZeroHintX(average) {
  // A width w has variance w²/12, so average 5 and variance 3 give a width of 6, with min 2 and
  // max 8.
  min = average - std::sqrt(12 * variance) * 0.5;
  max = 2 * average - min;
  engine::Log::Info("UD: " + ToText(min) + " " + ToText(max));
}

UniformFunction::UniformFunction(const Histogram& histogram) {
  histogram.CalcMinMax(min, max);
  nonZeroHintX = (min + max) * 0.5;
  engine::Log::Info("UD: " + ToText(min) + " " + ToText(max));
}

double UniformFunction::Evaluate(double x) const { return min < x && x < max ? 1 / (max - min) : 0; }

}  // namespace Vexlo::Statistics
