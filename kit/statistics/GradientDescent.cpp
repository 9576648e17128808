/*
 * Minimises a function of two variables in two phases. A flood over a coarse grid picks the start
 * and writes it to x0 and x1; descent then refines that point in place. Each descent round takes a
 * numeric gradient, decays the momentum and tries ever shorter steps, moving only when a trial
 * lowers the value.
 */
#include "kit/statistics/GradientDescent.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "kit/statistics/NumberText.h"

namespace Vexlo::Statistics {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

}  // namespace

void GradientDescent::BroadSearch(double& x0, double& x1, IFunction2& func, double initialX0, double initialX1,
                                  double broadSearchStep0, double broadSearchStep1, int broadSearchIterations,
                                  double broadSearchCutThresholdMultiplier) {
  SearchState state{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<double>::max(), 0, {}};

  // Returns whether the flood goes on through this point.
  auto visit = [&](int i0, int i1) {
    // Rejected cells are remembered too, so a cell reached from several neighbours costs one
    // evaluation and the budget counts distinct cells.
    if (state.currentIterationIndex >= broadSearchIterations || state.history.contains({i0, i1})) return false;
    ++state.currentIterationIndex;
    state.history.insert({i0, i1});
    double c0 = initialX0 + i0 * broadSearchStep0;
    double c1 = initialX1 + i1 * broadSearchStep1;
    double y = func.Evaluate(c0, c1);
    // A NaN fails this comparison and the one in the return, so it cannot become the best and the
    // flood stops there.
    if (y < state.bestY) {
      state.bestI0 = i0;
      state.bestI1 = i1;
      state.bestY = y;
      engine::Log::Info("UpdateBest " + std::to_string(i0) + " " + std::to_string(i1) + " " + ToText(y) + " \t " +
                        ToText(c0) + " " + ToText(c1));
    }
    // With a multiplier of 2 and a best of 10, a cell worth 15 is expanded and one worth 25 is
    // not. While the best is still the largest double, a multiplier above 1 overflows to infinity,
    // so the flood can cross cells that return the largest double.
    return y < state.bestY * broadSearchCutThresholdMultiplier;
  };

  // A depth-first flood kept on an explicit stack, in the order of the recursive walk
  // (left, right, down, up), so large budgets cannot exhaust the call stack.
  struct Frame {
    // next indexes the neighbour to try when this cell is on top again; 4 means all have been
    // tried.
    int i0, i1, next;
  };
  static constexpr int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  std::vector<Frame> stack;
  if (visit(0, 0)) stack.push_back({0, 0, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == 4) {
      stack.pop_back();
      continue;
    }
    int n0 = frame.i0 + kOffsets[frame.next][0];
    int n1 = frame.i1 + kOffsets[frame.next][1];
    // Advanced before the push below, which may reallocate the stack and leave frame dangling.
    ++frame.next;
    if (visit(n0, n1)) stack.push_back({n0, n1, 0});
  }

  bool found = state.bestI0 != std::numeric_limits<int>::max();
  x0 = found ? initialX0 + state.bestI0 * broadSearchStep0 : initialX0;
  x1 = found ? initialX1 + state.bestI1 * broadSearchStep1 : initialX1;
  engine::Log::Info("BroadSearchEnd: " + ToText(x0) + " " + ToText(x1) + " " + ToText(state.bestY));
}

void GradientDescent::Optimize(double& x0, double& x1, IFunction2& func, double initialX0, double initialX1,
                               int maxOuterIteration, int maxInnerIteration, double epsilon, double speed,
                               double broadSearchStep0, double broadSearchStep1, int broadSearchIterations,
                               double broadSearchCutThresholdMultiplier) {
  auto start = Clock::now();
  // The broad search counts in the total but in neither of these; evaluations made inside
  // PartialDifferentiate count as diff.
  Clock::duration evalTime{}, diffTime{};
  auto evaluate = [&](double a, double b) {
    auto t = Clock::now();
    double y = func.Evaluate(a, b);
    evalTime += Clock::now() - t;
    return y;
  };

  BroadSearch(x0, x1, func, initialX0, initialX1, broadSearchStep0, broadSearchStep1, broadSearchIterations,
              broadSearchCutThresholdMultiplier);

  double m0 = 0, m1 = 0;
  for (int outer = 0; outer < maxOuterIteration; ++outer) {
    double y0 = evaluate(x0, x1);
    double g0 = 0, g1 = 0;
    auto t = Clock::now();
    func.PartialDifferentiate(g0, g1, x0, x1, epsilon);
    diffTime += Clock::now() - t;

    m0 *= 0.9;
    m1 *= 0.9;

    double bestStep = 0;
    double bestY = y0;
    double s = speed;
    for (int inner = 0; inner < maxInnerIteration; ++inner) {
      // The trial includes the decayed momentum, so it is the point the update after the loop
      // moves to, up to rounding.
      double y = evaluate(x0 + m0 - s * g0, x1 + m1 - s * g1);
      // A NaN or infinite trial only shortens the step, which can bring the search back to where
      // the function is finite.
      if (std::isfinite(y)) {
        // With y0 = 10 and trials 12, 8, 6, 7, the 12 is passed over, 8 and 6 are each taken as
        // best, and 7 ends the search with the step that gave 6.
        if (y < bestY) {
          bestStep = s;
          bestY = y;
        } else if (y < y0) {
          // Past the best step but still downhill: shorter steps will not beat it.
          break;
        }
      }
      s *= 0.5;
    }

    if (bestStep == 0) {
      // Nothing along this gradient helped, not even with the momentum: stay exactly
      // where we are (no add-then-subtract rounding) and forget the momentum.
      m0 = 0;
      m1 = 0;
      // The next round starts from the same point and follows the gradient alone.
      continue;
    }
    m0 -= bestStep * g0;
    m1 -= bestStep * g1;
    x0 += m0;
    x1 += m1;
  }

  engine::Log::Info("GradientDescent: " + ToText(Milliseconds(Clock::now() - start)) + "ms (eval=" +
                    ToText(Milliseconds(evalTime)) + "ms, diff=" + ToText(Milliseconds(diffTime)) + "ms)");
}

}  // namespace Vexlo::Statistics
