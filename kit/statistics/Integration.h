#pragma once
#include <string>
#include <vector>

#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// Adaptive Simpson integration that can also produce a cumulative table.
class Integration {
 public:
  /// One node of the refinement tree; children are indices into the same list, -1 for a leaf.
  struct Interval {
    double x0 = 0, x1 = 0, x2 = 0;
    double y0 = 0, y1 = 0, y2 = 0;
    double area = 0;
    int leftIndex = -1;
    int rightIndex = -1;

    std::string ToString() const;
  };

  static double IntegrateSimpson(double x0, double x1, double x2, double y0, double y1, double y2);

  /// The integral of func over [xMin, xMax]. When cdfOut is given it is replaced by the
  /// right end of every leaf, left to right, with the integral up to it.
  static double IntegrateAdaptive(const IFunction& func, double xMin, double xMax, int minIteration, int maxIteration,
                                  double epsilon, std::vector<CdfEntry>* cdfOut = nullptr);

  /// Estimates where func is not negligible first, then integrates over that.
  static double IntegrateAdaptive(const IFunction& func, int domainEstimateIteration, double epsilon, int minIteration,
                                  int maxIteration, std::vector<CdfEntry>* cdfOut = nullptr);
};

}  // namespace Vexlo::Statistics
