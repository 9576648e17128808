/*
 * Fits the shape exp(-(a·x)^b) and scales it to integrate to one. Either fit wraps its goal in an
 * objective, a negative log-likelihood or a moment error, and lets gradient descent search for a
 * and b. Scoring a pair of positive values builds a fresh function through the private
 * constructor, which normalises it numerically, so each score costs at least one integration.
 * After the search the same constructor runs once more to get c for the chosen pair.
 */
#include "kit/statistics/ModifiedExponentialFunction.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "kit/statistics/GradientDescent.h"
#include "kit/statistics/NumberText.h"
#include "kit/statistics/Statistics.h"

namespace Vexlo::Statistics {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// An integral of 0 (or a NaN that slipped through) would give c = inf and a likelihood
// of -inf, which every search would take for the best fit.
bool Normalised(const ModifiedExponentialFunction& f) { return std::isfinite(f.c) && f.c > 0; }

}  // namespace

ModifiedExponentialFunction::ModifiedExponentialFunction(double a, double b, int domainEstimateIteration, double epsilon,
                                                         int minIntegrationIteration, int maxIntegrationIteration)
    : a(a), b(b), c(1) {
  // c has to be 1 by now: the integrand includes it, so the division then yields one over the
  // integral of the bare shape.
  Normalize(domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration);
}

ModifiedExponentialFunction::ModifiedExponentialFunction(const Histogram& histogram, int domainEstimateIteration,
                                                         double epsilon, int minIntegrationIteration,
                                                         int maxIntegrationIteration, int optimizeOuterIteration,
                                                         int optimizeInnerIteration, double optimizeSpeed,
                                                         double /*broadSearchStepA*/, double /*broadSearchStepB*/) {
  double avg = histogram.CalcAverage();
  // The starting guess is the exponential density with the histogram's mean: for b = 1 the
  // normalised shape is a·exp(-a·x), whose mean is 1/a. An average of 4 gives a = c = 0.25.
  a = 1 / avg;
  b = 1;
  c = 1 / avg;
  LikelihoodFunc likelihood(histogram, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration);
  // a and b serve as both outputs and starting values; the starts are passed by value, so writing
  // the results cannot disturb them. The broad phase may evaluate up to 1024 grid points.
  GradientDescent::Optimize(a, b, likelihood, a, b, optimizeOuterIteration, optimizeInnerIteration, epsilon, optimizeSpeed,
                            0.1, 0.05, 1024, 2);
  // The search changes only a and b; until this line c still belongs to the starting guess.
  c = ModifiedExponentialFunction(a, b, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration).c;
  engine::Log::Info("mExF: " + ToText(a) + " " + ToText(b) + " " + ToText(c));
}

ModifiedExponentialFunction::ModifiedExponentialFunction(double average, double variance, int domainEstimateIteration,
                                                         double epsilon, int minIntegrationIteration,
                                                         int maxIntegrationIteration, int optimizeOuterIteration,
                                                         int optimizeInnerIteration, double optimizeSpeed) {
  CalcParameters(a, b, c, average, variance, domainEstimateIteration, epsilon, minIntegrationIteration,
                 maxIntegrationIteration, optimizeOuterIteration, optimizeInnerIteration, optimizeSpeed);
}

void ModifiedExponentialFunction::CalcParameters(double& a, double& b, double& c, double average, double variance,
                                                 int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                                                 int maxIntegrationIteration, int optimizeOuterIteration,
                                                 int optimizeInnerIteration, double optimizeSpeed) {
  ErrorFunc error(average, variance, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration);
  // Starts from the exponential density with the wanted mean, whose variance is average². A target
  // of average 5 and variance 25 is therefore met at the start, up to integration error. The cut
  // of 16 keeps the flood going through points with up to sixteen times the best error.
  GradientDescent::Optimize(a, b, error, 1 / average, 1, optimizeOuterIteration, optimizeInnerIteration, epsilon,
                            optimizeSpeed, 0.1, 0.1, 128, 16);
  c = ModifiedExponentialFunction(a, b, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration).c;
}

std::optional<ModifiedExponentialFunction> ModifiedExponentialFunction::PlotError(
    double& minError, double& bestA, double& bestB, std::vector<double>& errors, double average, double variance,
    int domainEstimateIteration, double epsilon, int minIntegrationIteration, int maxIntegrationIteration, int resolution,
    double aStep, double bStep) {
  errors.clear();
  minError = kLargest;
  bestA = 0;
  bestB = 0;
  std::optional<ModifiedExponentialFunction> best;
  ErrorFunc error(average, variance, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration);
  // Centres the grid. A resolution of 5 gives h = 2 and offsets -2 to 2; a resolution of 4 gives h
  // = 1.5 and offsets -1.5 to 1.5, so the centre itself is not sampled.
  double h = (resolution - 1) * 0.5;
  for (int i = 0; i < resolution; ++i) {
    for (int j = 0; j < resolution; ++j) {
      double a = 1 / average + (i - h) * aStep;
      double b = 1 + (j - h) * bStep;
      double e = error.Evaluate(a, b);
      engine::Log::Info(ToText(a) + "\t " + ToText(b) + "\t " + ToText(e));
      // Stored with b varying fastest: point (i, j) is at index i·resolution + j.
      errors.push_back(e);
      // The strict comparison keeps the first of equal minima and shuts out points that score the
      // largest double, so best stays empty when no point can be normalised.
      if (e < minError) {
        minError = e;
        bestA = a;
        bestB = b;
        // Copied at once, because the next evaluation may replace the function held by the
        // objective.
        best = error.LastFunc();
      }
    }
  }
  return best;
}

// At x = 0 the power is 0 for positive b, so the value is c, the peak when a is positive too. That
// makes 0 a valid non-zero hint.
double ModifiedExponentialFunction::Evaluate(double x) const { return c * std::exp(-std::pow(a * x, b)); }

// Staying in logarithms keeps far tails finite: with a = b = 1 and x = 800, exp(-800) underflows
// to 0, while this returns -800.
double ModifiedExponentialFunction::EvaluateLogVariablePart(double x) const { return -std::pow(a * x, b); }

void ModifiedExponentialFunction::Normalize(int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                                            int maxIntegrationIteration) {
  c = c / Statistics::IntegrateDistribution(*this, domainEstimateIteration, epsilon, minIntegrationIteration,
                                            maxIntegrationIteration);
}

// Takes the histogram by value, so the objective owns its data and does not depend on the caller's
// copy staying alive.
ModifiedExponentialFunction::LikelihoodFunc::LikelihoodFunc(Histogram histogram, int domainEstimateIteration, double epsilon,
                                                            int minIntegrationIteration, int maxIntegrationIteration)
    : histogram(std::move(histogram)),
      domainEstimateIteration(domainEstimateIteration),
      epsilon(epsilon),
      minIntegrationIteration(minIntegrationIteration),
      maxIntegrationIteration(maxIntegrationIteration) {}

double ModifiedExponentialFunction::LikelihoodFunc::Evaluate(double a, double b) {
  // Returning here leaves lastFunc as an earlier call set it, so LastFunc is sure to match the
  // pair just scored only when the result is below the largest double.
  if (a <= 0 || b <= 0) return kLargest;
  lastFunc = ModifiedExponentialFunction(a, b, domainEstimateIteration, epsilon, minIntegrationIteration,
                                         maxIntegrationIteration);
  if (!Normalised(*lastFunc)) return kLargest;
  double logSum = 0;
  double total = 0;
  for (const auto& entry : histogram.Entries()) {
    logSum += entry.count * lastFunc->EvaluateLogVariablePart(entry.binCenter);
    total += entry.count;
  }
  // ln f(x) is ln c plus the variable part, so ln c is added once per counted sample. Two samples
  // at x = 1 with a = b = c = 1 give -(2·(-1) + 2·0) = 2.
  return -(logSum + total * std::log(lastFunc->c));
}

void ModifiedExponentialFunction::LikelihoodFunc::PartialDifferentiate(double& da, double& db, double a, double b,
                                                                       double epsilon) {
  // Each side moves by half of epsilon, so the two points lie epsilon apart and that is the
  // divisor. The four evaluations are all at shifted pairs, so lastFunc does not describe (a, b)
  // afterwards.
  double half = epsilon * 0.5;
  da = (Evaluate(a + half, b) - Evaluate(a - half, b)) / epsilon;
  db = (Evaluate(a, b + half) - Evaluate(a, b - half)) / epsilon;
}

ModifiedExponentialFunction::ErrorFunc::ErrorFunc(double average, double variance, int domainEstimateIteration,
                                                  double epsilon, int minIntegrationIteration, int maxIntegrationIteration)
    : average(average),
      variance(variance),
      domainEstimateIteration(domainEstimateIteration),
      epsilon(epsilon),
      minIntegrationIteration(minIntegrationIteration),
      maxIntegrationIteration(maxIntegrationIteration) {}

double ModifiedExponentialFunction::ErrorFunc::Evaluate(double a, double b) {
  if (a <= 0 || b <= 0) return kLargest;
  lastFunc = ModifiedExponentialFunction(a, b, domainEstimateIteration, epsilon, minIntegrationIteration,
                                         maxIntegrationIteration);
  if (!Normalised(*lastFunc)) return kLargest;
  double m = 0;
  // Also fills m with the mean, which the second error term needs.
  double v = Statistics::CalcDistributionVariance(m, *lastFunc, domainEstimateIteration, epsilon, minIntegrationIteration,
                                                  maxIntegrationIteration);
  // Adding one to the divisor avoids dividing by zero for a target of 0 and keeps large targets on
  // a relative scale. A target variance of 9 and a result of 11 give dv = 0.2, which adds 0.04 to
  // the error.
  double dv = (v - variance) / (variance + 1);
  double dm = (m - average) / (average + 1);
  return dv * dv + dm * dm;
}

void ModifiedExponentialFunction::ErrorFunc::PartialDifferentiate(double& da, double& db, double a, double b,
                                                                  double epsilon) {
  // The base value is shared by both quotients, so a gradient takes three evaluations instead of
  // the four that central differences need.
  double y = Evaluate(a, b);
  da = (Evaluate(a + epsilon, b) - y) / epsilon;
  db = (Evaluate(a, b + epsilon) - y) / epsilon;
}

}  // namespace Vexlo::Statistics
