#pragma once

namespace Vexlo::Statistics {

/// A real function of one variable, usually a probability density.
class IFunction {
 public:
  virtual ~IFunction() = default;
  virtual double Evaluate(double x) const = 0;
  /// A point where the function is clearly non-zero; the domain search starts there.
  virtual double NonZeroHintX() const = 0;
  /// True when the function is defined for positive x only.
  virtual bool DomainPositive() const = 0;
};

/// A real function of two variables, the objective of the gradient descent.
/// Not const: fitting objectives remember what they built last.
class IFunction2 {
 public:
  virtual ~IFunction2() = default;
  virtual double Evaluate(double x0, double x1) = 0;
  virtual void PartialDifferentiate(double& dx0, double& dx1, double x0, double x1, double epsilon) = 0;
};

/// One point of a cumulative table: the integral of the density up to x.
struct CdfEntry {
  double x = 0;
  double cdf = 0;
};

}  // namespace Vexlo::Statistics
