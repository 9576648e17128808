/*
 * Computes the area, mean and variance of densities, estimates the same moments from samples, and
 * writes function values to text files. The average, square average and variance calls first
 * search for a domain with EstimateDistributionDomain, then integrate x or x² times the density,
 * built by Moment, over those bounds. IntegrateDistribution and GammaFunction hand the search
 * settings to Integration instead. The trapezoid and sampling calls need no search. Nothing is
 * kept between calls: results leave through return values and reference parameters, and the
 * sampling calls work on the caller's Rand64.
 */
#include "kit/statistics/Statistics.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "kit/statistics/Function.h"
#include "kit/statistics/Integration.h"
#include "kit/statistics/NumberText.h"
#include "kit/statistics/StatisticsError.h"

namespace Vexlo::Statistics {
namespace {

// NaN makes every < comparison false, so without the throw the domain search would run on to its
// last iteration and return a meaningless bound. Infinite values pass through.
double CheckedEvaluate(const IFunction& func, double x) {
  double y = func.Evaluate(x);
  if (std::isnan(y)) throw StatisticsError("func.Evaluate(" + ToText(x) + ") is NaN");
  return y;
}

// The lambdas capture func by reference, so func must outlive the returned Function. A power other
// than 1 gives x²·f(x). The hint and the domain flag are still those of the density, not of the
// product.
Function Moment(const IFunction& func, int power) {
  if (power == 1) return Function([&func](double x) { return x * func.Evaluate(x); }, func.NonZeroHintX(), func.DomainPositive());
  return Function([&func](double x) { return x * x * func.Evaluate(x); }, func.NonZeroHintX(), func.DomainPositive());
}

bool WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps "\n" from becoming "\r\n" on Windows; trunc drops what the file held before.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << text;
  // Short texts can sit in the stream's buffer, so a failed write may show only once they are
  // flushed. A failed open skips both steps and ends in the same error branch.
  if (file) file.flush();
  if (!file) {
    engine::Log::Error("Statistics: could not write " + path);
    return false;
  }
  return true;
}

}  // namespace

void Statistics::EstimateDistributionDomain(double& minX, double& maxX, const IFunction& func, int maxIteration,
                                            double epsilon) {
  double hint = func.NonZeroHintX();
  minX = hint;
  maxX = hint;

  // The steps add up: after n rounds the distance from the hint is (2^n - 1)·epsilon. With epsilon
  // 0.001 the points tried lie 0.001, 0.003 and 0.007 away, and ten rounds reach 1.023. When the
  // rounds run out, the bound stays at the last point tried.
  double step = epsilon;
  double a = hint;
  for (int iteration = 1; iteration <= maxIteration; ++iteration) {
    minX = a - step;
    // Clamping comes before the evaluation, so a function with a positive domain is not called to
    // the left of epsilon by this loop.
    if (func.DomainPositive() && minX < epsilon) {
      minX = epsilon;
      break;
    }
    // An infinite value is "not negligible" and keeps the search going.
    if (std::fabs(CheckedEvaluate(func, minX)) < epsilon) break;
    step *= 2;
    a = minX;
  }

  // The right side starts again from the hint with the first step size, so a skewed density gets
  // bounds at different distances. It needs no clamp, since it only moves upwards.
  step = epsilon;
  double b = hint;
  for (int iteration = 1; iteration <= maxIteration; ++iteration) {
    maxX = b + step;
    if (std::fabs(CheckedEvaluate(func, maxX)) < epsilon) break;
    step *= 2;
    b = maxX;
  }
}

double Statistics::IntegrateDistribution(const IFunction& func, int domainEstimateIteration, double epsilon,
                                         int minIntegrationIteration, int maxIntegrationIteration) {
  return Integration::IntegrateAdaptive(func, domainEstimateIteration, epsilon, minIntegrationIteration,
                                        maxIntegrationIteration);
}

// The domain is that of the density itself: x·f(x) is 0 at a hint of 0, which would
// stop the search before it starts.
double Statistics::CalcDistributionAverage(const IFunction& func, int domainEstimateIteration, double epsilon,
                                           int minIntegrationIteration, int maxIntegrationIteration) {
  double xMin = 0, xMax = 0;
  EstimateDistributionDomain(xMin, xMax, func, domainEstimateIteration, epsilon);
  return CalcDistributionAverage(func, xMin, xMax, epsilon, minIntegrationIteration, maxIntegrationIteration);
}

double Statistics::CalcDistributionAverage(const IFunction& func, double xMin, double xMax, double epsilon,
                                           int minIntegrationIteration, int maxIntegrationIteration) {
  // Here epsilon goes last, after the iteration bounds, unlike in the overload that
  // IntegrateDistribution calls. The Moment temporary lives until the end of the statement, and so
  // through the whole integration.
  return Integration::IntegrateAdaptive(Moment(func, 1), xMin, xMax, minIntegrationIteration, maxIntegrationIteration, epsilon);
}

double Statistics::CalcDistributionSqAverage(const IFunction& func, int domainEstimateIteration, double epsilon,
                                             int minIntegrationIteration, int maxIntegrationIteration) {
  double xMin = 0, xMax = 0;
  EstimateDistributionDomain(xMin, xMax, func, domainEstimateIteration, epsilon);
  return CalcDistributionSqAverage(func, xMin, xMax, epsilon, minIntegrationIteration, maxIntegrationIteration);
}

double Statistics::CalcDistributionSqAverage(const IFunction& func, double xMin, double xMax, double epsilon,
                                             int minIntegrationIteration, int maxIntegrationIteration) {
  return Integration::IntegrateAdaptive(Moment(func, 2), xMin, xMax, minIntegrationIteration, maxIntegrationIteration, epsilon);
}

double Statistics::CalcDistributionVariance(double& avg, const IFunction& func, int domainEstimateIteration, double epsilon,
                                            int minIntegrationIteration, int maxIntegrationIteration) {
  double xMin = 0, xMax = 0;
  EstimateDistributionDomain(xMin, xMax, func, domainEstimateIteration, epsilon);
  avg = CalcDistributionAverage(func, xMin, xMax, epsilon, minIntegrationIteration, maxIntegrationIteration);
  double sqAverage = CalcDistributionSqAverage(func, xMin, xMax, epsilon, minIntegrationIteration, maxIntegrationIteration);
  // The mean of the squares less the square of the mean: 13 and a mean of 3 give 13 - 9 = 4. This
  // holds only for a func of area 1, as neither integral is divided by the area.
  return sqAverage - avg * avg;
}

void Statistics::CalcProbabilityDensityAmounts(double& area, double& xAverage, double& xVariance, const IFunction& func,
                                               double xMin, double xMax, int sampleCount) {
  // The points leave sampleCount - 1 gaps between them: 5 points on [0, 1] give h = 0.25, and the
  // last one lands on xMax. At least 2 points are needed.
  double h = (xMax - xMin) / (sampleCount - 1);
  std::vector<double> xs, ys;
  for (int j = 0; j < sampleCount; ++j) {
    double x = xMin + j * h;
    xs.push_back(x);
    ys.push_back(func.Evaluate(x));
  }
  area = 0;
  double s = 0;
  for (int j = 1; j < sampleCount; ++j) {
    area += h * (ys[j - 1] + ys[j]) * 0.5;
    s += h * (xs[j] * ys[j] + xs[j - 1] * ys[j - 1]) * 0.5;
  }
  // Dividing by the area lets func be unnormalised: 2·f(x) gives the same mean and variance as
  // f(x). The area must not be 0.
  xAverage = s / area;
  // The deviations need the finished mean, hence a second pass; it reuses the stored points and
  // does not evaluate func again.
  double v = 0;
  for (int j = 1; j < sampleCount; ++j) {
    double dj = xs[j] - xAverage;
    double dp = xs[j - 1] - xAverage;
    v += h * (ys[j] * dj * dj + ys[j - 1] * dp * dp) * 0.5;
  }
  xVariance = v / area;
}

bool Statistics::DumpFunctions(const IFunction& func1, const IFunction& func2, double xMin, double xMax, int n,
                               const std::string& filaname) {
  // The whole text is built before the file is opened, so a function that throws leaves an
  // existing file as it was.
  std::string text;
  for (int i = 0; i < n; ++i) {
    // A single point sits at xMin rather than at 0/0.
    double x = n > 1 ? (xMax - xMin) * i / (n - 1) + xMin : xMin;
    text += ToText(x) + ", " + ToText(func1.Evaluate(x)) + ", " + ToText(func2.Evaluate(x)) + "\n";
  }
  return WriteText(filaname, text);
}

bool Statistics::DumpPositiveDistributionsToCsv(const std::vector<const IFunction*>& funcs, int sampleCount, double step,
                                                const std::string& filaname, double epsilon) {
  std::string text;
  for (int i = 0; i < sampleCount; ++i) {
    double x = epsilon + i * step;
    text += ToText(x) + ", ";
    for (std::size_t k = 0; k < funcs.size(); ++k) {
      if (k > 0) text += ", ";
      // A null entry still fills its column with "nan", so the columns after it keep their places.
      text += funcs[k] ? ToText(funcs[k]->Evaluate(x)) : std::string("nan");
    }
    text += "\n";
  }
  return WriteText(filaname, text);
}

double Statistics::GammaFunction(double x, int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                                 int maxIntegrationIteration) {
  // Uses Γ(x) = Γ(x + 1) / x, because for x below 1 the factor t^(x-1) grows without bound near t
  // = 0. For x = 0.5 the integral of t^0.5·e^-t is about 0.886, and dividing by 0.5 gives 1.772,
  // the square root of π.
  double shifted = x <= 1 ? x + 1 : x;
  // The search starts at the integrand's peak, t = x' - 1: from t = 0 it would stop at
  // once for x' >= 2, where t^(x'-1) is already below epsilon at t = epsilon.
  double peak = shifted > 1 ? shifted - 1 : 0;
  Function integrand([shifted](double t) { return std::pow(t, shifted - 1) * std::exp(-t); }, peak, true);
  double result = Integration::IntegrateAdaptive(integrand, domainEstimateIteration, epsilon, minIntegrationIteration,
                                                 maxIntegrationIteration);
  // Tests the original x, so the division is made exactly when the shift was.
  if (x <= 1) result /= x;
  return result;
}

void Statistics::SampleProbabilityDensityAmounts(float& xAverage, float& xVariance, std::span<const float> samples, int offset,
                                                 int count) {
  // The signs are tested first because a negative int would become a huge size_t in the casts.
  // Adding as size_t also keeps a large offset plus count from overflowing int.
  if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > samples.size())
    throw std::out_of_range("SampleProbabilityDensityAmounts: offset " + std::to_string(offset) + " and count " +
                            std::to_string(count) + " run past " + std::to_string(samples.size()) + " samples");
  double sum = 0, sqSum = 0;
  for (int i = 0; i < count; ++i) {
    double v = samples[static_cast<std::size_t>(offset + i)];
    sum += v;
    sqSum += v * v;
  }
  // A count of 0 passes the check above and makes both results NaN, from 0/0.
  double average = sum / count;
  xAverage = static_cast<float>(average);
  // Divides by count, not count - 1: the samples 1 and 3 give 10 / 2 - 4 = 1. The sums are kept in
  // double and narrowed only here.
  xVariance = static_cast<float>(sqSum / count - average * average);
}

void Statistics::SampleProbabilityDensityAmounts(double& xMin, double& xMax, double& xAverage, double& xVariance,
                                                 const IDistribution& dist, Rand64& random, std::int64_t sampleCount) {
  xMin = std::numeric_limits<double>::max();
  // The negated max is needed because numeric_limits<double>::min() is the smallest positive
  // normal value, which negative samples would never exceed. With no samples, xMin stays above
  // xMax.
  xMax = -std::numeric_limits<double>::max();
  double sum = 0, sqSum = 0;
  for (std::int64_t i = 0; i < sampleCount; ++i) {
    double v = dist.Sample(random);
    if (v < xMin) xMin = v;
    if (v > xMax) xMax = v;
    sum += v;
    sqSum += v * v;
  }
  xAverage = sum / static_cast<double>(sampleCount);
  xVariance = sqSum / static_cast<double>(sampleCount) - xAverage * xAverage;
}

// Makes the same Sample calls as the overload with xMin and xMax, so a dist that depends only on
// the generator gives equal results from equal Rand64 states.
void Statistics::SampleProbabilityDensityAmounts(double& xAverage, double& xVariance, const IDistribution& dist,
                                                 Rand64& random, std::int64_t sampleCount) {
  double sum = 0, sqSum = 0;
  for (std::int64_t i = 0; i < sampleCount; ++i) {
    double v = dist.Sample(random);
    sum += v;
    sqSum += v * v;
  }
  xAverage = sum / static_cast<double>(sampleCount);
  xVariance = sqSum / static_cast<double>(sampleCount) - xAverage * xAverage;
}

double Statistics::CalcSampledAverage(const IDistribution& dist, Rand64& random, std::int64_t sampleCount) {
  double sum = 0;
  for (std::int64_t i = 0; i < sampleCount; ++i) sum += dist.Sample(random);
  return sum / static_cast<double>(sampleCount);
}

}  // namespace Vexlo::Statistics
