#pragma once
#include <set>
#include <utility>

#include "kit/statistics/IFunction.h"

namespace Vexlo::Statistics {

/// Two-variable minimisation: a bounded flood over a grid picks the start, then gradient
/// steps with momentum and a halving line search.
class GradientDescent {
 public:
  /// Progress of the broad phase. The best grid point stays at the largest int while
  /// nothing better than the largest double has been seen.
  struct SearchState {
    int bestI0;
    int bestI1;
    double bestY;
    int currentIterationIndex = 0;
    std::set<std::pair<int, int>> history;
  };

  static void Optimize(double& x0, double& x1, IFunction2& func, double initialX0, double initialX1, int maxOuterIteration,
                       int maxInnerIteration, double epsilon, double speed, double broadSearchStep0,
                       double broadSearchStep1, int broadSearchIterations, double broadSearchCutThresholdMultiplier);

  /// The broad phase alone: floods the grid initial + (i0·step0, i1·step1) outward from
  /// (0, 0) through points within the multiplier of the best so far, evaluating at most
  /// broadSearchIterations points, and returns the best one (the initial point when no
  /// finite value below the largest double was seen).
  static void BroadSearch(double& x0, double& x1, IFunction2& func, double initialX0, double initialX1,
                          double broadSearchStep0, double broadSearchStep1, int broadSearchIterations,
                          double broadSearchCutThresholdMultiplier);
};

}  // namespace Vexlo::Statistics
