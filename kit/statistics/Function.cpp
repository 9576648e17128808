/*
 * Wraps callables of one and two arguments, refusing empty ones at construction, and estimates
 * slopes for the latter.
 */
#include "kit/statistics/Function.h"

#include <stdexcept>
#include <utility>

namespace Vexlo::Statistics {

Function::Function(std::function<double(double)> func, double nonZeroHintX, bool domainPositive)
    : func_(std::move(func)), nonZeroHintX_(nonZeroHintX), domainPositive_(domainPositive) {
  if (!func_) throw std::invalid_argument("Function: the callable is empty");
}

Function2::Function2(std::function<double(double, double)> func) : func_(std::move(func)) {
  if (!func_) throw std::invalid_argument("Function2: the callable is empty");
}

// Forward differences sharing one base value; epsilon must not be 0. For x0·x1 at (2, 3), dx0 is
// about 3.
void Function2::PartialDifferentiate(double& dx0, double& dx1, double x0, double x1, double epsilon) {
  double y = func_(x0, x1);
  dx0 = (func_(x0 + epsilon, x1) - y) / epsilon;
  dx1 = (func_(x0, x1 + epsilon) - y) / epsilon;
}

}  // namespace Vexlo::Statistics
