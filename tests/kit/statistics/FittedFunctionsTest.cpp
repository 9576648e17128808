/*
 * Checks densities fitted to moments or histograms against values that can be derived on paper.
 * ExpectMoments integrates a fitted function numerically and compares its total, mean and variance
 * with the expected ones. For the modified exponential, the likelihood and error functions are
 * tried alone first, then whole fits have to find known parameters again, and a grid scan comes
 * last. Tests that read log lines create LogCapture before the object under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

#include "StatisticsTestSupport.h"
#include "kit/statistics/ExponentialFunction.h"
#include "kit/statistics/GammaFunction.h"
#include "kit/statistics/Histogram.h"
#include "kit/statistics/LogNormalFunction.h"
#include "kit/statistics/ModifiedExponentialFunction.h"
#include "kit/statistics/NormalFunction.h"
#include "kit/statistics/Statistics.h"
#include "kit/statistics/StatisticsError.h"
#include "kit/statistics/UniformFunction.h"

using namespace Vexlo::Statistics;
using namespace statistics_test;

namespace {

// Stands for "no usable error": refused parameters and an empty grid scan both yield it.
constexpr double kLargest = std::numeric_limits<double>::max();
// Settings for integrals accurate to about 1e-7.
constexpr int kDomain = 64;
constexpr double kEpsilon = 1e-8;
constexpr int kMinIt = 4;
constexpr int kMaxIt = 24;

void ExpectMoments(const IFunction& f, double average, double variance, double tolerance) {
  EXPECT_NEAR(Statistics::IntegrateDistribution(f, kDomain, kEpsilon, kMinIt, kMaxIt), 1.0, tolerance);
  double mean = 0;
  // The call returns the variance and writes the mean through its first argument, so mean may be
  // read only afterwards.
  double var = Statistics::CalcDistributionVariance(mean, f, kDomain, kEpsilon, kMinIt, kMaxIt);
  // Adding 1 keeps the tolerance above zero when the expected value is 0; an average of 6 with
  // 1e-5 allows 7e-5.
  EXPECT_NEAR(mean, average, tolerance * (1 + std::fabs(average)));
  EXPECT_NEAR(var, variance, tolerance * (1 + variance));
}

TEST(NormalFunction, StandardDensityAtZero) {
  LogCapture log;
  NormalFunction f(0, 1);
  EXPECT_EQ(f.Evaluate(0), 1 / 2.5066282746310002);
  EXPECT_EQ(f.NonZeroHintX(), 0);
  EXPECT_FALSE(f.DomainPositive());
  EXPECT_TRUE(log.Has("NormalDistribution: 0 1"));
}

TEST(NormalFunction, FitsAHistogram) {
  LogCapture log;
  Histogram histogram;
  histogram.Add(1, 1);
  histogram.Add(3, 1);
  NormalFunction f(histogram);
  // Centres 1 and 3 with equal counts give mean 2 and variance (1 + 1) / 2 = 1; dividing by n - 1
  // would give 2.
  EXPECT_EQ(f.mu, 2);
  EXPECT_EQ(f.sigma, 1);
  ExpectMoments(f, 2, 1, 1e-6);
}

TEST(UniformFunction, FromMomentsIsOpenAtBothEnds) {
  LogCapture log;
  // A uniform density of variance 3 has half width sqrt(3 * 3) = 3, so mean 5 gives the range 2 to
  // 8 and height 1/6.
  UniformFunction f(5, 3);
  EXPECT_EQ(f.min, 2);
  EXPECT_EQ(f.max, 8);
  EXPECT_EQ(f.NonZeroHintX(), 5);
  EXPECT_DOUBLE_EQ(f.Evaluate(5), 1.0 / 6);
  EXPECT_EQ(f.Evaluate(2), 0);
  EXPECT_EQ(f.Evaluate(8), 0);
  EXPECT_EQ(f.Evaluate(8.5), 0);
  EXPECT_TRUE(log.Has("UD: 2 8"));
}

TEST(UniformFunction, SpansAHistogram) {
  LogCapture log;
  Histogram histogram;
  histogram.Add(4, 3);
  histogram.Add(-2, 1);
  histogram.Add(1, 7);
  UniformFunction f(histogram);
  EXPECT_EQ(f.min, -2);
  EXPECT_EQ(f.max, 4);
  EXPECT_EQ(f.NonZeroHintX(), 1);
}

TEST(LogNormalFunction, ZeroVarianceAroundOneGivesZeroParameters) {
  // Both start at -1 because the right answer is 0, which an output left unwritten could otherwise
  // show by chance.
  double mu = -1, sigma = -1;
  LogNormalFunction::CalcParameters(mu, sigma, 1, 0);
  EXPECT_EQ(mu, 0);
  EXPECT_EQ(sigma, 0);
}

TEST(LogNormalFunction, MomentFitHasTheRequestedMoments) {
  LogNormalFunction f(2, 1);
  EXPECT_EQ(f.NonZeroHintX(), 2);
  EXPECT_TRUE(f.DomainPositive());
  ExpectMoments(f, 2, 1, 1e-5);
}

TEST(LogNormalFunction, HistogramFitUsesLogMomentsAndWarns) {
  LogCapture log;
  Histogram histogram;
  histogram.Add(std::exp(1.0), 1);
  histogram.Add(std::exp(3.0), 1);
  LogNormalFunction f(histogram);
  // The logs of the centres are 1 and 3, so mu is 2 and sigma 1. The hint is exp(mu) here, whereas
  // the moment fit above gives the average.
  EXPECT_DOUBLE_EQ(f.mu, 2);
  EXPECT_DOUBLE_EQ(f.sigma, 1);
  EXPECT_DOUBLE_EQ(f.NonZeroHintX(), std::exp(2.0));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().level, engine::LogLevel::Warning);
  EXPECT_EQ(log.lines.back().text.rfind("LogNormalFunction average: 2 E(X)=", 0), 0u) << log.lines.back().text;
}

TEST(LogNormalFunction, HistogramWithNonPositiveCentreFails) {
  Histogram histogram;
  histogram.Add(1, 1);
  // The logarithm of 0 does not exist, and one such centre fails the whole fit even beside a valid
  // one.
  histogram.Add(0, 1);
  EXPECT_THROW(LogNormalFunction{histogram}, StatisticsError);
}

TEST(ExponentialFunction, FitsTheHistogramAverage) {
  Histogram histogram;
  histogram.Add(1, 3);
  histogram.Add(5, 1);
  ExponentialFunction f(histogram);
  // (3 * 1 + 1 * 5) / 4 = 2. The variance checked below is the square of that average, 4, not the
  // histogram's own 3, because an exponential density has only one parameter.
  EXPECT_EQ(f.average, 2);
  EXPECT_DOUBLE_EQ(f.Evaluate(2), 0.5 * std::exp(-1.0));
  ExpectMoments(f, 2, 4, 1e-5);
}

struct GammaCase {
  double x;
  double expected;
  friend std::ostream& operator<<(std::ostream& out, const GammaCase& c) {
    return out << "Gamma(" << c.x << ") = " << c.expected;
  }
};

class GammaValues : public ::testing::TestWithParam<GammaCase> {};

TEST_P(GammaValues, MatchTheKnownValue) {
  double g = Statistics::GammaFunction(GetParam().x, kDomain, kEpsilon, kMinIt, kMaxIt);
  EXPECT_NEAR(g, GetParam().expected, 1e-5 * GetParam().expected) << "x=" << GetParam().x;
}

// A whole x gives (x - 1)!, so 5 gives 24. The halves follow from Gamma(x + 1) = x * Gamma(x), so
// 2.5 gives 1.5 * 0.5 * sqrt(pi).
INSTANTIATE_TEST_SUITE_P(Table, GammaValues,
                         ::testing::Values(GammaCase{0.5, std::sqrt(std::numbers::pi)}, GammaCase{1, 1},
                                           GammaCase{1.5, std::sqrt(std::numbers::pi) / 2},
                                           GammaCase{2.5, 0.75 * std::sqrt(std::numbers::pi)}, GammaCase{3, 2},
                                           GammaCase{5, 24}, GammaCase{7.5, std::tgamma(7.5)}));

TEST(GammaFunction, MomentFitIsANormalisedDensityWithThoseMoments) {
  LogCapture log;
  GammaFunction f(6, 12, kDomain, kEpsilon, kMinIt, kMaxIt);
  // theta = variance / average = 12 / 6 and k = average / theta = 6 / 2. The normalization is 1 /
  // (Gamma(k) * theta^k) = 1 / (2 * 8).
  EXPECT_DOUBLE_EQ(f.theta, 2);
  EXPECT_DOUBLE_EQ(f.k, 3);
  EXPECT_NEAR(f.normalization, 1 / (2 * 8.0), 1e-7);
  EXPECT_EQ(f.NonZeroHintX(), 6);
  ExpectMoments(f, 6, 12, 1e-5);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().level, engine::LogLevel::Error);
  EXPECT_EQ(log.lines.back().text.rfind("k=3 theta=2 normalization=", 0), 0u) << log.lines.back().text;
}

// Sixty bins of width 0.1 whose counts follow exp(-x), from 9512 at centre 0.05 down to 26 at
// 5.95, so the generating parameters are a = 1 and b = 1.
Histogram ExponentialHistogram() {
  Histogram histogram;
  for (int i = 0; i < 60; ++i) {
    double centre = 0.1 * i + 0.05;
    histogram.Add(centre, static_cast<int>(std::lround(10000 * std::exp(-centre))));
  }
  return histogram;
}

TEST(ModifiedExponentialFunction, LikelihoodRejectsNonPositiveParametersWithoutIntegrating) {
  ModifiedExponentialFunction::LikelihoodFunc likelihood(ExponentialHistogram(), 40, 1e-4, 2, 12);
  EXPECT_EQ(likelihood.Evaluate(0, 1), kLargest);
  EXPECT_EQ(likelihood.Evaluate(1, -0.5), kLargest);
  // An empty LastFunc shows that the parameters were refused before any density was built from
  // them.
  EXPECT_FALSE(likelihood.LastFunc().has_value());
}

TEST(ModifiedExponentialFunction, ErrorRejectsNonPositiveParametersWithoutIntegrating) {
  ModifiedExponentialFunction::ErrorFunc error(2, 4, 40, 1e-4, 2, 12);
  EXPECT_EQ(error.Evaluate(1, -1), kLargest);
  EXPECT_EQ(error.Evaluate(-3, 1), kLargest);
  EXPECT_FALSE(error.LastFunc().has_value());
}

TEST(ModifiedExponentialFunction, LikelihoodIsSmallestNearTheGeneratingParameters) {
  ModifiedExponentialFunction::LikelihoodFunc likelihood(ExponentialHistogram(), 64, 1e-7, 4, 20);
  // LastFunc holds the function of the latest Evaluate, so it has to be read before the
  // comparisons below replace it.
  double atTruth = likelihood.Evaluate(1, 1);
  ASSERT_TRUE(likelihood.LastFunc().has_value());
  EXPECT_NEAR(Statistics::IntegrateDistribution(*likelihood.LastFunc(), 64, 1e-7, 4, 20), 1.0, 1e-5);
  EXPECT_LT(atTruth, likelihood.Evaluate(1.2, 1));
  EXPECT_LT(atTruth, likelihood.Evaluate(0.8, 1));
  EXPECT_LT(atTruth, likelihood.Evaluate(1, 1.2));
  EXPECT_LT(atTruth, likelihood.Evaluate(1, 0.8));
}

TEST(ModifiedExponentialFunction, ErrorVanishesAtMatchingMoments) {
  // b = 1 is the exponential density, whose mean is 1/a and variance 1/a².
  ModifiedExponentialFunction::ErrorFunc error(2, 4, 64, 1e-8, 4, 24);
  EXPECT_NEAR(error.Evaluate(0.5, 1), 0, 1e-10);
  EXPECT_GT(error.Evaluate(0.6, 1), 1e-3);
  ASSERT_TRUE(error.LastFunc().has_value());
  EXPECT_EQ(error.LastFunc()->a, 0.6);
}

TEST(ModifiedExponentialFunction, MomentFitRecoversAHalfNormal) {
  LogCapture log;
  // a = 1, b = 2: c·exp(-x²) with mean 1/√π and variance 1/2 - 1/π.
  double average = 1 / std::sqrt(std::numbers::pi);
  double variance = 0.5 - 1 / std::numbers::pi;
  double a = 0, b = 0, c = 0;
  ModifiedExponentialFunction::CalcParameters(a, b, c, average, variance, 64, 1e-6, 4, 16, 200, 12, 1.0);
  EXPECT_NEAR(a, 1, 0.05);
  EXPECT_NEAR(b, 2, 0.1);
  // The integral of exp(-x²) from 0 upwards is √π / 2, and c is its reciprocal, about 1.128.
  EXPECT_NEAR(c, 2 / std::sqrt(std::numbers::pi), 0.05);
  EXPECT_TRUE(log.HasPrefix("GradientDescent: "));
}

TEST(ModifiedExponentialFunction, LikelihoodFitRecoversTheHistogramShape) {
  LogCapture log;
  // Counts of exp(-x²) (a = 1, b = 2); it falls fast enough that the cut at 4 loses nothing.
  Histogram histogram;
  for (int i = 0; i < 40; ++i) {
    double centre = 0.1 * i + 0.05;
    // Counts round to 0 from centre 3.55 on, where 100000 * exp(-x²) is about 0.34, so the last
    // five bins are added empty.
    histogram.Add(centre, static_cast<int>(std::lround(100000 * std::exp(-centre * centre))));
  }
  ModifiedExponentialFunction f(histogram, 64, 1e-6, 4, 16, 60, 12, 1e-3, 0.5, 0.5);
  EXPECT_NEAR(f.a, 1, 0.01);
  EXPECT_NEAR(f.b, 2, 0.01);
  EXPECT_NEAR(f.c, 2 / std::sqrt(std::numbers::pi), 0.01);
  EXPECT_NEAR(Statistics::IntegrateDistribution(f, 64, 1e-6, 4, 16), 1.0, 1e-4);
  EXPECT_TRUE(log.HasPrefix("mExF: "));
}

TEST(ModifiedExponentialFunction, PlotErrorScansTheGridAroundTheStart) {
  LogCapture log;
  double minError = -1, bestA = -1, bestB = -1;
  std::vector<double> errors = {42};
  // Three values each of a and b give nine points. The start, a = 1 / 2 and b = 1, matches mean 2
  // and variance 4 and sits in the middle, at index 4. The old 42 must be gone, or the size would
  // be 10.
  auto best = ModifiedExponentialFunction::PlotError(minError, bestA, bestB, errors, 2, 4, 64, 1e-8, 4, 24, 3, 0.1, 0.25);
  ASSERT_EQ(errors.size(), 9u);
  ASSERT_TRUE(best.has_value());
  EXPECT_EQ(bestA, 0.5);
  EXPECT_EQ(bestB, 1);
  EXPECT_EQ(best->a, 0.5);
  EXPECT_EQ(minError, errors[4]);
  EXPECT_NEAR(minError, 0, 1e-10);
  EXPECT_EQ(log.lines.size(), 9u);

  // With a grid size of 0 nothing is evaluated: the nine old errors are cleared and no function
  // comes back, so the optional has to be tested before use.
  auto none = ModifiedExponentialFunction::PlotError(minError, bestA, bestB, errors, 2, 4, 64, 1e-8, 4, 24, 0, 0.1, 0.25);
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(minError, kLargest);
}

}  // namespace
