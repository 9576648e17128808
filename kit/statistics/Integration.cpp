/*
 * Integrates a function by the adaptive Simpson rule. The whole range starts as one interval in a
 * flat list; refinement splits intervals in two and replaces a split parent's area with the sum of
 * its children, so the root ends up holding the result. A walk over the leaves can then build the
 * cumulative table. The variant without a range estimates one first and follows the same path.
 */
#include "kit/statistics/Integration.h"

#include <cmath>
#include <cstddef>

#include "kit/statistics/NumberText.h"
#include "kit/statistics/Statistics.h"

namespace Vexlo::Statistics {
namespace {

// Takes ready-made samples so the caller can reuse known ones; ym must be the value at (b + e)/2.
Integration::Interval MakeInterval(double b, double e, double yb, double ym, double ye) {
  Integration::Interval interval;
  interval.x0 = b;
  interval.x1 = (b + e) * 0.5;
  interval.x2 = e;
  interval.y0 = yb;
  interval.y1 = ym;
  interval.y2 = ye;
  interval.area = Integration::IntegrateSimpson(interval.x0, interval.x1, interval.x2, yb, ym, ye);
  return interval;
}

class Refiner {
 public:
  Refiner(const IFunction& func, int minIteration, int maxIteration, double epsilon, std::vector<Integration::Interval>& list)
      : func_(func), minIteration_(minIteration), maxIteration_(maxIteration), epsilon_(epsilon), list_(list) {}

  // Depth is bounded by maxIteration, so recursion stays shallow for any sensible setting.
  void Refine(std::size_t k, int depth) {
    // Copied because the pushes below may reallocate the list; for the same reason later writes go
    // through list_[k].
    const Integration::Interval parent = list_[k];
    double a = parent.area;
    // Endpoints are shared with the parent; only the two new midpoints cost an evaluation.
    auto left = MakeInterval(parent.x0, parent.x1, parent.y0, func_.Evaluate((parent.x0 + parent.x1) * 0.5), parent.y1);
    auto right = MakeInterval(parent.x1, parent.x2, parent.y1, func_.Evaluate((parent.x1 + parent.x2) * 0.5), parent.y2);
    // Dividing by the area plus one makes the test nearly relative for large positive areas and
    // nearly absolute close to 0. An area of 10 refined to 10.5 gives 0.5/11 ≈ 0.045, which splits
    // when epsilon is 0.01.
    bool wantsSplit = depth < maxIteration_ && std::fabs(a - (left.area + right.area)) / (a + 1) >= epsilon_;
    // Below minIteration the split happens whatever the estimate says, which lowers the chance
    // that a narrow peak missed by the first samples ends refinement early.
    if (depth >= minIteration_ && !wantsSplit) return;

    std::size_t n = list_.size();
    list_.push_back(left);
    list_.push_back(right);
    list_[k].leftIndex = static_cast<int>(n);
    list_[k].rightIndex = static_cast<int>(n + 1);
    // Children at maxIteration stay leaves, even when minIteration is larger. A maxIteration of 3
    // allows at most 8 leaves.
    if (depth + 1 < maxIteration_) {
      Refine(n, depth + 1);
      Refine(n + 1, depth + 1);
    }
    // Has to follow the recursion, which may still improve the children's areas.
    list_[k].area = list_[n].area + list_[n + 1].area;
  }

 private:
  const IFunction& func_;
  int minIteration_;
  int maxIteration_;
  double epsilon_;
  std::vector<Integration::Interval>& list_;
};

}  // namespace

std::string Integration::Interval::ToString() const {
  return "Interval(" + ToText(x0) + "," + ToText(x1) + "," + ToText(x2) + ") y(" + ToText(y0) + "," + ToText(y1) + "," +
         ToText(y2) + ") area=" + ToText(area) + " left=" + std::to_string(leftIndex) +
         " right=" + std::to_string(rightIndex);
}

double Integration::IntegrateSimpson(double x0, double /*x1*/, double x2, double y0, double y1, double y2) {
  // Relies on x1 being the midpoint, so x1 is not read. For x² over 0 to 2 the samples 0, 1, 4
  // give 2·(0 + 4 + 4)/6 = 8/3, the exact integral.
  return (x2 - x0) * (y0 + 4 * y1 + y2) / 6;
}

double Integration::IntegrateAdaptive(const IFunction& func, double xMin, double xMax, int minIteration, int maxIteration,
                                      double epsilon, std::vector<CdfEntry>* cdfOut) {
  std::vector<Interval> list;
  list.push_back(MakeInterval(xMin, xMax, func.Evaluate(xMin), func.Evaluate((xMin + xMax) * 0.5), func.Evaluate(xMax)));
  if (maxIteration > 0) Refiner(func, minIteration, maxIteration, epsilon, list).Refine(0, 0);

  if (cdfOut) {
    cdfOut->clear();
    double sum = 0;
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const Interval& interval = list[static_cast<std::size_t>(stack.back())];
      stack.pop_back();
      if (interval.leftIndex < 0) {
        sum += interval.area;
        // The table has no entry for xMin; it begins at the right end of the leftmost leaf.
        cdfOut->push_back({interval.x2, sum});
      } else {
        // Right goes on first so that left is popped first, which keeps x ascending and sum a
        // running total.
        stack.push_back(interval.rightIndex);
        stack.push_back(interval.leftIndex);
      }
    }
  }
  return list[0].area;
}

double Integration::IntegrateAdaptive(const IFunction& func, int domainEstimateIteration, double epsilon, int minIteration,
                                      int maxIteration, std::vector<CdfEntry>* cdfOut) {
  double xMin = 0, xMax = 0;
  Statistics::EstimateDistributionDomain(xMin, xMax, func, domainEstimateIteration, epsilon);
  return IntegrateAdaptive(func, xMin, xMax, minIteration, maxIteration, epsilon, cdfOut);
}

}  // namespace Vexlo::Statistics
