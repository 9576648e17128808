/*
 * Adapts plain callables to the one- and two-variable function interfaces, so that code written
 * against those interfaces can work on a lambda. Evaluation forwards straight to the stored
 * callable, and an empty std::function throws std::bad_function_call when first evaluated.
 */
#pragma once
#include <functional>

#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// An IFunction around a callable.
class Function : public IFunction {
 public:
  Function(std::function<double(double)> func, double nonZeroHintX, bool domainPositive);

  double Evaluate(double x) const override { return func_(x); }
  double NonZeroHintX() const override { return nonZeroHintX_; }
  bool DomainPositive() const override { return domainPositive_; }

 private:
  std::function<double(double)> func_;
  // Stored unchecked; it should be a point where the callable is clearly non-zero.
  double nonZeroHintX_;
  bool domainPositive_;
};

/// An IFunction2 around a callable, differentiated by forward differences.
class Function2 : public IFunction2 {
 public:
  explicit Function2(std::function<double(double, double)> func);

  double Evaluate(double x0, double x1) override { return func_(x0, x1); }
  void PartialDifferentiate(double& dx0, double& dx1, double x0, double x1, double epsilon) override;

 private:
  std::function<double(double, double)> func_;
};

}  // namespace Vexlo::Statistics
