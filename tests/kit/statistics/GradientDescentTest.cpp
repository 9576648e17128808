/*
 * Runs a two-variable minimiser on small analytic functions and checks both where it ends and how
 * it got there. The search under test has two phases: a grid flood that picks a start, then a
 * descent with momentum and a line search. RecordingFunction stands between test and minimiser. It
 * logs the evaluated points in order and can replace the gradient, so exact walks, budgets and
 * undone steps become visible. Results are written through reference arguments.
 */
#include "kit/statistics/GradientDescent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "StatisticsTestSupport.h"
#include "kit/statistics/Function.h"

using namespace Vexlo::Statistics;
using namespace statistics_test;

namespace {

// Records the points it is evaluated at; the gradient can be scripted per call.
class RecordingFunction : public IFunction2 {
 public:
  explicit RecordingFunction(std::function<double(double, double)> f) : f_(std::move(f)) {}

  double Evaluate(double x0, double x1) override {
    points.emplace_back(x0, x1);
    return f_(x0, x1);
  }
  // Ignores the difference step and does not call Evaluate, so gradient requests leave no trace in
  // points. Without a script the gradient is zero.
  void PartialDifferentiate(double& dx0, double& dx1, double x0, double x1, double) override {
    std::pair<double, double> g = gradient ? gradient(gradientCalls, x0, x1) : std::pair<double, double>{0, 0};
    ++gradientCalls;
    dx0 = g.first;
    dx1 = g.second;
  }

  std::vector<std::pair<double, double>> points;
  std::function<std::pair<double, double>(int call, double x0, double x1)> gradient;
  int gradientCalls = 0;

 private:
  std::function<double(double, double)> f_;
};

// The minimum is 1 at (2, 0). The added 1 keeps the best value above zero, so a multiple of it
// stays a usable threshold.
double Bowl(double x0, double x1) { return (x0 - 2) * (x0 - 2) + x1 * x1 + 1; }

struct BroadCase {
  int iterations;
  double expectedX0;
  std::size_t expectedEvaluations;
  friend std::ostream& operator<<(std::ostream& out, const BroadCase& c) {
    return out << c.iterations << " iterations";
  }
};

class BroadSearch : public ::testing::TestWithParam<BroadCase> {};

// From (0, 0) with unit steps and multiplier 2 the flood reaches (2, 0) through (1, 0);
// the whole walk evaluates 11 points.
TEST_P(BroadSearch, FloodsTowardTheMinimumWithinItsBudget) {
  LogCapture log;
  RecordingFunction f(Bowl);
  // Starting at -1, which no case expects, proves that both results are written.
  double x0 = -1, x1 = -1;
  GradientDescent::BroadSearch(x0, x1, f, 0, 0, 1, 1, GetParam().iterations, 2);
  EXPECT_EQ(x0, GetParam().expectedX0);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(f.points.size(), GetParam().expectedEvaluations);
  EXPECT_EQ(f.points.front(), std::make_pair(0.0, 0.0));
}

// A budget of 3 covers (0, 0), (-1, 0) and (1, 0) with values 5, 10 and 2, so x0 is 1; a fourth
// evaluation reaches the minimum at (2, 0).
INSTANTIATE_TEST_SUITE_P(Budgets, BroadSearch,
                         ::testing::Values(BroadCase{1, 0, 1}, BroadCase{3, 1, 3}, BroadCase{4, 2, 4},
                                           BroadCase{100, 2, 11}));

TEST(BroadSearch, VisitsInWalkOrder) {
  LogCapture log;
  RecordingFunction f(Bowl);
  double x0 = 0, x1 = 0;
  GradientDescent::BroadSearch(x0, x1, f, 0, 0, 1, 1, 100, 2);
  // Depth first, x0 before x1 and minus before plus. (-1, 0) gives 10 while the best is 5, and (3,
  // 0) gives 2 while the best is 1: both equal twice the best, and neither is expanded.
  std::vector<std::pair<double, double>> expected = {{0, 0}, {-1, 0}, {1, 0},  {2, 0},  {3, 0}, {2, -1},
                                                     {2, 1}, {1, -1}, {1, 1}, {0, -1}, {0, 1}};
  EXPECT_EQ(f.points, expected);
  EXPECT_TRUE(log.Has("UpdateBest 2 0 1 \t 2 0"));
  EXPECT_TRUE(log.Has("BroadSearchEnd: 2 0 1"));
}

TEST(BroadSearch, ScalesStepsFromTheInitialPoint) {
  LogCapture log;
  RecordingFunction f([](double x0, double x1) { return (x0 - 1.5) * (x0 - 1.5) + (x1 + 0.5) * (x1 + 0.5) + 1; });
  double x0 = 0, x1 = 0;
  // The minimum (1.5, -0.5) lies on the grid, one half step right and three down from (1, 1).
  GradientDescent::BroadSearch(x0, x1, f, 1, 1, 0.5, 0.5, 1000, 4);
  EXPECT_DOUBLE_EQ(x0, 1.5);
  EXPECT_DOUBLE_EQ(x1, -0.5);
}

TEST(BroadSearch, NothingBelowTheLargestDoubleKeepsTheInitialPoint) {
  LogCapture log;
  RecordingFunction f([](double, double) { return std::numeric_limits<double>::max(); });
  double x0 = 0, x1 = 0;
  GradientDescent::BroadSearch(x0, x1, f, 0.25, 4, 0.1, 0.1, 20, 2);
  // No value counts as an improvement, yet the flood spends its whole budget of 20 evaluations.
  EXPECT_EQ(x0, 0.25);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(f.points.size(), 20u);
}

TEST(GradientDescent, SingleBroadIterationAndNoDescentReturnTheInitialPoint) {
  LogCapture log;
  RecordingFunction f(Bowl);
  double x0 = 0, x1 = 0;
  // Zero descent iterations and a broad budget of 1 leave a single evaluation, the one at the
  // initial point.
  GradientDescent::Optimize(x0, x1, f, 0.5, -0.25, 0, 8, 1e-6, 0.1, 1, 1, 1, 2);
  EXPECT_EQ(x0, 0.5);
  EXPECT_EQ(x1, -0.25);
  EXPECT_EQ(f.points.size(), 1u);
  EXPECT_TRUE(log.HasPrefix("GradientDescent: "));
}

TEST(GradientDescent, ConvergesOnAnElongatedBowl) {
  LogCapture log;
  Function2 f([](double x0, double x1) { return (x0 - 3) * (x0 - 3) + 4 * (x1 + 1) * (x1 + 1); });
  double x0 = 0, x1 = 0;
  GradientDescent::Optimize(x0, x1, f, 0, 0, 200, 10, 1e-7, 0.5, 0.5, 0.5, 4, 2);
  EXPECT_NEAR(x0, 3, 1e-3);
  EXPECT_NEAR(x1, -1, 1e-3);
}

TEST(GradientDescent, LineSearchThatNeverImprovesStaysExactly) {
  LogCapture log;
  RecordingFunction f(Bowl);
  // An uphill "gradient": every trial is worse than where we stand.
  f.gradient = [](int, double x0, double x1) { return std::make_pair(-2 * (x0 - 2), -2 * x1); };
  double x0 = 0, x1 = 0;
  // At (0.3, 0.7) the script returns (3.4, -1.4), so stepping against it moves x0 away from 2. The
  // exact comparison demands that the old position be kept, not recomputed.
  GradientDescent::Optimize(x0, x1, f, 0.3, 0.7, 5, 6, 1e-6, 0.5, 1, 1, 1, 2);
  EXPECT_EQ(x0, 0.3);
  EXPECT_EQ(x1, 0.7);
}

TEST(GradientDescent, FailedLineSearchClearsTheMomentum) {
  LogCapture log;
  // One variable: f = x0². Call 0 is the true gradient, call 1 a steep uphill one, call 2 true again.
  RecordingFunction f([](double x0, double) { return x0 * x0; });
  // The first step leaves a velocity of -0.5. The second trial, at 2.55, is rejected. Had that
  // velocity survived, the third trial would be 0.5 - 0.45 - 0.25 = -0.2 instead of 0.25.
  f.gradient = [](int call, double x0, double) {
    return std::make_pair(call == 1 ? -20 * x0 : 2 * x0, 0.0);
  };
  double x0 = 0, x1 = 0;
  GradientDescent::Optimize(x0, x1, f, 1, 0, 3, 1, 1e-6, 0.25, 1, 1, 1, 2);
  // Evaluations: broad (1), then per outer iteration y0 and one trial.
  ASSERT_EQ(f.points.size(), 7u);
  EXPECT_EQ(f.points[2].first, 0.5);   // first trial: 1 - 0.25·2
  EXPECT_DOUBLE_EQ(f.points[4].first, 2.55);  // 0.5 + 0.9·(-0.5) + 0.25·10: worse, undone
  EXPECT_EQ(f.points[5].first, 0.5);   // still where the first step left it
  EXPECT_EQ(f.points[6].first, 0.25);  // 0.5 - 0.25·1, no momentum left
  EXPECT_EQ(x0, 0.25);
}

TEST(Function2, ForwardDifferences) {
  Function2 f([](double x0, double x1) { return x0 * x0 + 3 * x1; });
  double d0 = 0, d1 = 0;
  // A forward difference gives (1.001² - 1) / 0.001 = 2.001; a central one would give 2.
  f.PartialDifferentiate(d0, d1, 1, 2, 1e-3);
  EXPECT_NEAR(d0, 2.001, 1e-9);
  EXPECT_NEAR(d1, 3, 1e-9);
}

}  // namespace
