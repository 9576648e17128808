/*
 * Checks sampling by table inversion, from hand-made tables up to the moments of a million draws.
 * InvertCdf is first fed small tables whose answers can be worked out on paper; then the
 * Distribution constructor builds a table from a density, and Sample sends random numbers back
 * through it. Generators have a fixed seed or a prepared next value, so a copy or a twin with the
 * same seed can replay the draws and predict the result.
 */
#include "kit/statistics/Distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "StatisticsTestSupport.h"
#include "kit/statistics/ExponentialDistribution.h"
#include "kit/statistics/ExponentialFunction.h"
#include "kit/statistics/Function.h"
#include "kit/statistics/LogNormalDistribution.h"
#include "kit/statistics/LogNormalFunction.h"
#include "kit/statistics/NormalDistribution.h"
#include "kit/statistics/NormalFunction.h"
#include "kit/statistics/Statistics.h"
#include "kit/statistics/StatisticsError.h"

using namespace Vexlo::Statistics;
using namespace statistics_test;

namespace {

// Each entry gives the cumulative probability reached at its x, so the lower end of the first step
// is not stored and InvertCdf takes it as xMin. With xMin -1 the steps [-1, 1], [1, 2] and [2, 3]
// carry 0.25, 0.25 and 0.5.
const std::vector<CdfEntry> kTable = {{1, 0.25}, {2, 0.5}, {3, 1.0}};

struct InversionCase {
  double y;
  double expected;
  friend std::ostream& operator<<(std::ostream& out, const InversionCase& c) {
    return out << "y=" << c.y << " -> " << c.expected;
  }
};

class TableInversion : public ::testing::TestWithParam<InversionCase> {};

TEST_P(TableInversion, MapsYToX) {
  // Interpolation is linear inside a step: y = 0.75 is halfway from 0.5 to 1.0, so x is halfway
  // from 2 to 3. A y past the last entry is clamped to xMax.
  EXPECT_DOUBLE_EQ(Distribution::InvertCdf(kTable, -1, 3, GetParam().y), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ThreeEntries, TableInversion,
                         ::testing::Values(InversionCase{0.0, -1},         // the bottom is xMin
                                           InversionCase{0.125, 0},        // inside the first leaf, from xMin
                                           InversionCase{0.2499, 0.9992},  //
                                           InversionCase{0.25, 1},         // exactly on an entry
                                           InversionCase{0.375, 1.5},      // halfway through a step
                                           InversionCase{0.5, 2},          //
                                           InversionCase{0.75, 2.5},       //
                                           InversionCase{0.9999, 2.9998},  //
                                           InversionCase{1.0, 3},          // at the last entry: xMax
                                           InversionCase{1.5, 3}));

TEST(Distribution, SingleEntryTableIsOneLeaf) {
  // y = 0.25 is half of the only entry's 0.5, so x is 1 + 3 * 0.5 = 2.5. An empty table leaves
  // nothing to interpolate and gives xMin.
  std::vector<CdfEntry> table = {{4, 0.5}};
  EXPECT_EQ(Distribution::InvertCdf(table, 1, 4, 0), 1);
  EXPECT_DOUBLE_EQ(Distribution::InvertCdf(table, 1, 4, 0.25), 2.5);
  EXPECT_EQ(Distribution::InvertCdf(table, 1, 4, 0.5), 4);
  EXPECT_EQ(Distribution::InvertCdf({}, 1, 4, 0.5), 1);
}

TEST(Distribution, BuildsANormalisedAscendingTable) {
  LogCapture log;
  Distribution dist(std::make_shared<ExponentialFunction>(2.0), 64, 1e-6, 10, 20);
  const auto& cdf = dist.Cdf();
  ASSERT_GE(cdf.size(), 1024u);
  EXPECT_EQ(dist.RangeMin(), 1e-6);
  EXPECT_EQ(cdf.back().x, dist.RangeMax());
  EXPECT_NEAR(cdf.back().cdf, 1.0, 1e-15);
  for (std::size_t i = 1; i < cdf.size(); ++i) {
    ASSERT_GT(cdf[i].x, cdf[i - 1].x);
    // x must rise strictly, but cdf may repeat, because a leaf far out in the tail can add too
    // little to change the running sum.
    ASSERT_GE(cdf[i].cdf, cdf[i - 1].cdf);
    ASSERT_LE(cdf[i].cdf, 1.0);
  }
  // Half the exponential's mass lies below its median, 2 ln 2.
  EXPECT_NEAR(Distribution::InvertCdf(cdf, dist.RangeMin(), dist.RangeMax(), 0.5), 2 * std::log(2.0), 1e-3);
  EXPECT_EQ(dist.Evaluate(1.0), ExponentialFunction(2.0).Evaluate(1.0));
  EXPECT_TRUE(dist.DomainPositive());
  EXPECT_EQ(dist.NonZeroHintX(), 0);
  // The capture has to exist before dist, or a line logged during construction would be missed.
  EXPECT_TRUE(log.HasPrefix("Distribution N=" + std::to_string(cdf.size()) + " [1e-06, "));
}

TEST(Distribution, SampleInvertsTheTableAtBothEnds) {
  LogCapture log;
  Distribution dist(std::make_shared<NormalFunction>(0.0, 1.0), 64, 1e-6, 4, 20);
  Rand64 lowest = RandomWhoseNextDoubleIs(0);
  EXPECT_EQ(dist.Sample(lowest), dist.RangeMin());
  // The largest double below 1.
  Rand64 highest = RandomWhoseNextDoubleIs(std::numeric_limits<std::uint64_t>::max() - 2047);
  // The raw value is 2^64 - 2048, which as a fraction of 2^64 is 1 - 2^-53. Such a draw must land
  // in the last leaf, so above the second to last x.
  double top = dist.Sample(highest);
  EXPECT_LE(top, dist.RangeMax());
  EXPECT_GT(top, dist.Cdf()[dist.Cdf().size() - 2].x);
}

TEST(Distribution, NaNDensityFailsTheConstructorNamingX) {
  // NaN below 0.5 and 1 from there on. The 0.25 handed to the constructor lies in the NaN part,
  // while the hint 1.0 does not.
  auto broken = std::make_shared<Function>([](double x) { return x >= 0.5 ? 1.0 : std::nan(""); }, 1.0, false);
  try {
    Distribution dist(broken, 10, 0.25, 2, 8);
    FAIL() << "expected the domain search to fail";
  } catch (const StatisticsError& error) {
    EXPECT_EQ(std::string(error.what()), "func.Evaluate(0.25) is NaN");
  }
}

TEST(Distribution, DensityWithoutMassFailsInsteadOfSamplingGarbage) {
  auto zero = std::make_shared<Function>([](double) { return 0.0; }, 1.0, false);
  EXPECT_THROW(Distribution(zero, 10, 1e-3, 2, 8), StatisticsError);
  EXPECT_THROW(Distribution(nullptr, 10, 1e-3, 2, 8), std::invalid_argument);
}

TEST(NormalDistribution, SampleStandardStaysFiniteWhenU1IsZero) {
  Rand64 random = RandomWhoseNextDoubleIs(0);
  // The copy must be taken before random is used: it replays the same u1 and u2 that the sampler
  // will draw.
  Rand64 replay = random;
  ASSERT_EQ(replay.NextDouble(), 0.0);
  double u2 = replay.NextDouble();
  double value = NormalDistribution::SampleStandard(random);
  EXPECT_TRUE(std::isfinite(value));
  // log(0) is minus infinity, so the smallest positive double stands in for u1, which gives a
  // radius of about 38.59.
  double radius = std::sqrt(-2 * std::log(std::numeric_limits<double>::denorm_min()));
  EXPECT_DOUBLE_EQ(value, std::sin(6.283185307179586 * u2) * radius);
}

TEST(NormalDistribution, SampleStandardIsTheSineBranch) {
  Rand64 random(42), replay(42);
  double u1 = replay.NextDouble();
  double u2 = replay.NextDouble();
  // The cosine of the same angle would be just as normal but would give another number for the
  // same seed. Swapping the two draws would break the match as well.
  EXPECT_DOUBLE_EQ(NormalDistribution::SampleStandard(random), std::sin(6.283185307179586 * u2) * std::sqrt(-2 * std::log(u1)));
}

// Sampled moments from a fixed seed, against the moments each sampler was built for.
struct MomentCase {
  std::string name;
  // A factory rather than an object, so the distribution is built inside the test body, after
  // LogCapture is in place.
  std::function<std::shared_ptr<IDistribution>()> make;
  double average;
  double variance;
  double lowest;  // no sample may fall below this
};

class SampledMoments : public ::testing::TestWithParam<MomentCase> {};

TEST_P(SampledMoments, MatchWithinTolerance) {
  LogCapture log;
  const auto& param = GetParam();
  auto dist = param.make();
  Rand64 random(20240601);
  double xMin = 0, xMax = 0, average = 0, variance = 0;
  Statistics::SampleProbabilityDensityAmounts(xMin, xMax, average, variance, *dist, random, 1000000);
  // The standard error is sigma / sqrt(1000000). For the exponential case sigma is 2, so the mean
  // may be off by 0.012 and the variance by 0.04.
  double sigma = std::sqrt(param.variance);
  // About six standard errors of the mean; the variance within 1 %.
  EXPECT_NEAR(average, param.average, 6 * sigma / 1000) << param.name;
  EXPECT_NEAR(variance, param.variance, 0.01 * param.variance) << param.name;
  EXPECT_GE(xMin, param.lowest) << param.name;
  EXPECT_GT(xMax, xMin) << param.name;
}

std::shared_ptr<IDistribution> FromDensity(std::shared_ptr<const IFunction> density) {
  // 2^10 leaves at least: each leaf is sampled as if the density were flat across it.
  return std::make_shared<Distribution>(std::move(density), 64, 1e-6, 10, 24);
}

INSTANTIATE_TEST_SUITE_P(
    Samplers, SampledMoments,
    ::testing::Values(
        MomentCase{"exponential", [] { return std::make_shared<ExponentialDistribution>(2.0); }, 2.0, 4.0, 0.0},
        MomentCase{"normal", [] { return std::make_shared<NormalDistribution>(1.5, 0.25); }, 1.5, 0.25,
                   -std::numeric_limits<double>::max()},
        MomentCase{"lognormal", [] { return std::make_shared<LogNormalDistribution>(2.0, 1.0); }, 2.0, 1.0, 0.0},
        MomentCase{"table of exponential", [] { return FromDensity(std::make_shared<ExponentialFunction>(2.0)); }, 2.0,
                   4.0, 1e-6},
        MomentCase{"table of normal", [] { return FromDensity(std::make_shared<NormalFunction>(-1.0, 4.0)); }, -1.0, 4.0,
                   -std::numeric_limits<double>::max()},
        MomentCase{"table of lognormal", [] { return FromDensity(std::make_shared<LogNormalFunction>(1.0, 0.5)); }, 1.0,
                   0.5, 1e-6}),
    [](const ::testing::TestParamInfo<MomentCase>& info) {
      std::string name;
      // GoogleTest does not accept spaces in test names, so "table of normal" becomes
      // table_of_normal. The cast matters because isalnum is undefined for negative char values.
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Statistics, SamplingFormsAgreeOnTheSameSequence) {
  ExponentialDistribution dist(3.0);
  // One seed for all three lets each form see the same numbers. Equal end states of a and c show
  // that the average-only form uses up as many draws as the full one.
  Rand64 a(77), b(77), c(77);
  double xMin = 0, xMax = 0, avg4 = 0, var4 = 0, avg2 = 0, var2 = 0;
  Statistics::SampleProbabilityDensityAmounts(xMin, xMax, avg4, var4, dist, a, 10000);
  Statistics::SampleProbabilityDensityAmounts(avg2, var2, dist, b, 10000);
  EXPECT_EQ(avg4, avg2);
  EXPECT_EQ(var4, var2);
  EXPECT_EQ(Statistics::CalcSampledAverage(dist, c, 10000), avg4);
  EXPECT_EQ(a.State(), c.State());
}

TEST(Statistics, FloatSamplesUseTheirWindow) {
  const float samples[] = {100, 1, 2, 3, 100};
  float average = 0, variance = 0;
  // Start 1 and count 3 select 1, 2, 3; a window that slipped would pick up a 100. The variance
  // divides by the count, (1 + 0 + 1) / 3, not by 2.
  Statistics::SampleProbabilityDensityAmounts(average, variance, samples, 1, 3);
  EXPECT_FLOAT_EQ(average, 2.0f);
  EXPECT_FLOAT_EQ(variance, 2.0f / 3.0f);
  EXPECT_THROW(Statistics::SampleProbabilityDensityAmounts(average, variance, samples, 3, 3), std::out_of_range);
  EXPECT_THROW(Statistics::SampleProbabilityDensityAmounts(average, variance, samples, -1, 2), std::out_of_range);
}

}  // namespace
