/*
 * Checks numerical integration, the search for a density's effective domain, distribution moments,
 * histograms and CSV dumps against values known in closed form. The integration tests follow the
 * adaptive Simpson tree through its CDF list, which holds one entry per leaf with the leaf's right
 * end and the running area. The domain tests wrap functions in a Recorder to pin the exact order
 * of trial points. The dump tests write into a directory of their own and compare whole files.
 */
#include "kit/statistics/Integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "StatisticsTestSupport.h"
#include "kit/statistics/ExponentialFunction.h"
#include "kit/statistics/Function.h"
#include "kit/statistics/Histogram.h"
#include "kit/statistics/NormalFunction.h"
#include "kit/statistics/Statistics.h"
#include "kit/statistics/StatisticsError.h"
#include "support/HeadlessConfig.h"

using namespace Vexlo::Statistics;
using namespace statistics_test;

namespace {

// The second argument is the hint from which domain searches start; the third says whether the
// domain is restricted to positive x.
Function Square() {
  return Function([](double x) { return x * x; }, 0.5, false);
}

TEST(Integration, SimpsonIsExactForSquaresSoTheFirstIntervalStaysWhole) {
  // The stale entry must disappear: the list is replaced, not appended to.
  std::vector<CdfEntry> cdf = {{9, 9}};
  double area = Integration::IntegrateAdaptive(Square(), 0, 1, 0, 10, 1e-12, &cdf);
  EXPECT_DOUBLE_EQ(area, 1.0 / 3);
  ASSERT_EQ(cdf.size(), 1u);
  EXPECT_EQ(cdf[0].x, 1);
  EXPECT_DOUBLE_EQ(cdf[0].cdf, 1.0 / 3);
}

TEST(Integration, EqualMinAndMaxIterationGiveAFullTreeOfEqualLeaves) {
  Function sine([](double x) { return std::sin(x); }, 1, false);
  std::vector<CdfEntry> cdf;
  // With both depth limits at 3 the tree has 2^3 = 8 leaves, whatever the tolerance says. The
  // tolerance of 1e-12 is not reached, which is why the area is only checked to 1e-4.
  double area = Integration::IntegrateAdaptive(sine, 0, std::numbers::pi, 3, 3, 1e-12, &cdf);
  ASSERT_EQ(cdf.size(), 8u);
  double width = std::numbers::pi / 8;
  double running = 0;
  for (std::size_t k = 0; k < cdf.size(); ++k) {
    EXPECT_NEAR(cdf[k].x, width * static_cast<double>(k + 1), 1e-15) << k;
    // Each leaf is one Simpson step over its own eighth.
    double b = width * static_cast<double>(k), e = b + width;
    running += Integration::IntegrateSimpson(b, (b + e) / 2, e, std::sin(b), std::sin((b + e) / 2), std::sin(e));
    EXPECT_NEAR(cdf[k].cdf, running, 1e-15) << k;
  }
  // These two comparisons are exact: the last leaf ends on the upper bound itself, and its running
  // sum is the returned area.
  EXPECT_EQ(cdf.back().x, std::numbers::pi);
  EXPECT_EQ(cdf.back().cdf, area);
  EXPECT_NEAR(area, 2, 1e-4);
}

TEST(Integration, RefinesWhereTheEstimateIsPoor) {
  Function exponential([](double x) { return std::exp(x); }, 0, false);
  std::vector<CdfEntry> cdf;
  double area = Integration::IntegrateAdaptive(exponential, 0, 4, 0, 30, 1e-12, &cdf);
  EXPECT_NEAR(area, std::exp(4.0) - 1, 1e-9);
  // Enough leaves to show that refinement took place, and enough for the indexing below to be
  // valid.
  ASSERT_GT(cdf.size(), 8u);
  for (const auto& entry : cdf) EXPECT_NEAR(entry.cdf, std::exp(entry.x) - 1, 1e-9);
  // Steeper on the right, so the leaves there are narrower.
  EXPECT_LT(cdf.back().x - cdf[cdf.size() - 2].x, cdf[1].x - cdf[0].x + 1e-15);
}

TEST(Integration, NoIterationIsOneSimpsonStep) {
  // This is the fourth power, beyond the cubics that Simpson's rule integrates exactly. One step
  // gives 2/6 · (0 + 4·1 + 16) = 20/3, while the true area is 6.4, so any subdivision would show.
  // The maximum depth of 0 wins over the minimum of 5.
  Function cube([](double x) { return x * x * x * x; }, 0, false);
  std::vector<CdfEntry> cdf;
  double area = Integration::IntegrateAdaptive(cube, 0, 2, 5, 0, 1e-12, &cdf);
  EXPECT_DOUBLE_EQ(area, Integration::IntegrateSimpson(0, 1, 2, 0, 1, 16));
  EXPECT_EQ(cdf.size(), 1u);
}

TEST(Integration, DomainEstimatingFormIntegratesADensityToOne) {
  // The second parameter is the variance, so sigma is √0.5, about 0.71. The estimated domain must
  // reach at least five sigmas to each side of the mean.
  NormalFunction normal(3, 0.5);
  std::vector<CdfEntry> cdf;
  EXPECT_NEAR(Integration::IntegrateAdaptive(normal, 64, 1e-8, 4, 24, &cdf), 1, 1e-6);
  EXPECT_LT(cdf.front().x, 3 - 5 * std::sqrt(0.5));
  EXPECT_GT(cdf.back().x, 3 + 5 * std::sqrt(0.5));
}

TEST(Integration, IntervalText) {
  // The area is printed with enough digits to identify the double, while whole numbers carry no
  // decimal point.
  Integration::Interval interval{0, 0.5, 1, 0, 0.25, 1, 0.3333333333333333, -1, 7};
  EXPECT_EQ(interval.ToString(), "Interval(0,0.5,1) y(0,0.25,1) area=0.3333333333333333 left=-1 right=7");
}

// Records every x it is evaluated at.
struct Recorder {
  std::vector<double> xs;
  // The returned function holds a pointer to this Recorder, which must therefore outlive it and
  // stay where it is.
  Function Wrap(std::function<double(double)> f, double hint, bool positive) {
    return Function([this, f](double x) { xs.push_back(x); return f(x); }, hint, positive);
  }
};

TEST(EstimateDistributionDomain, PositiveDomainFromZeroStartsAtEpsilonAtOnce) {
  Recorder recorder;
  Function f = recorder.Wrap([](double x) { return std::exp(-x); }, 0, true);
  double minX = 0, maxX = 0;
  // With a positive domain and a hint of 0 there is no room to search downwards, so the lower
  // bound is set without evaluating anything. The upper bound must pass ln 1000, about 6.91, where
  // the density falls below 1e-3.
  Statistics::EstimateDistributionDomain(minX, maxX, f, 50, 1e-3);
  EXPECT_EQ(minX, 1e-3);
  ASSERT_FALSE(recorder.xs.empty());
  EXPECT_EQ(recorder.xs.front(), 1e-3);  // the first evaluation is already the upper search's
  for (double x : recorder.xs) EXPECT_GT(x, 0);
  EXPECT_LT(std::exp(-maxX), 1e-3);
}

struct DomainCase {
  // Also becomes the suffix of the generated test name, so it must be unique and alphanumeric.
  std::string name;
  int maxIteration;
  std::function<double(double)> f;
  double expectedMin;
  double expectedMax;
  std::vector<double> expectedTrials;
};

class DomainSearch : public ::testing::TestWithParam<DomainCase> {};

TEST_P(DomainSearch, WalksOutWithDoublingSteps) {
  const auto& param = GetParam();
  Recorder recorder;
  Function f = recorder.Wrap(param.f, 0, false);
  // The value 99 makes an output that was not written stand out, even in the case without
  // iterations, which expects the hint.
  double minX = 99, maxX = 99;
  // 0.125 is a power of two, so the trial points are exact doubles and can be compared with
  // equality.
  Statistics::EstimateDistributionDomain(minX, maxX, f, param.maxIteration, 0.125);
  EXPECT_EQ(minX, param.expectedMin) << param.name;
  EXPECT_EQ(maxX, param.expectedMax) << param.name;
  EXPECT_EQ(recorder.xs, param.expectedTrials) << param.name;
}

double Box(double x) { return std::fabs(x) < 0.5 ? 1 : 0; }

INSTANTIATE_TEST_SUITE_P(
    Cases, DomainSearch,
    ::testing::Values(
        // Trials at hint ± ε, ± 3ε, ± 7ε until the function is negligible.
        DomainCase{"box", 10, Box, -0.875, 0.875, {-0.125, -0.375, -0.875, 0.125, 0.375, 0.875}},
        DomainCase{"capped", 2, Box, -0.375, 0.375, {-0.125, -0.375, 0.125, 0.375}},
        DomainCase{"none", 0, Box, 0, 0, {}},
        // Infinity is not negligible.
        DomainCase{"infinite", 10,
                   [](double x) { return std::fabs(x) < 0.2 ? std::numeric_limits<double>::infinity() : 0.0; }, -0.375,
                   0.375, {-0.125, -0.375, 0.125, 0.375}}),
    [](const ::testing::TestParamInfo<DomainCase>& info) { return info.param.name; });

TEST(EstimateDistributionDomain, NaNFailsNamingX) {
  // The lower side is tried first, so the first point is 0 - 0.5 and the valid values on the right
  // do not hide the NaN.
  Function f([](double x) { return x < 0 ? std::nan("") : 1.0; }, 0, false);
  double minX = 0, maxX = 0;
  try {
    Statistics::EstimateDistributionDomain(minX, maxX, f, 10, 0.5);
    FAIL() << "expected a NaN error";
  } catch (const StatisticsError& error) {
    EXPECT_EQ(std::string(error.what()), "func.Evaluate(-0.5) is NaN");
  }
}

TEST(Statistics, DensityMoments) {
  NormalFunction normal(1, 4);
  double avg = 0;
  double var = Statistics::CalcDistributionVariance(avg, normal, 64, 1e-8, 4, 24);
  EXPECT_NEAR(avg, 1, 1e-6);
  EXPECT_NEAR(var, 4, 1e-5);
  // From a hint of 0, where x·f(x) vanishes.
  ExponentialFunction exponential(2);
  EXPECT_NEAR(Statistics::CalcDistributionAverage(exponential, 64, 1e-8, 4, 24), 2, 1e-5);
  EXPECT_NEAR(Statistics::CalcDistributionSqAverage(exponential, 64, 1e-8, 4, 24), 8, 1e-4);
  Function one([](double) { return 1.0; }, 0.5, false);
  EXPECT_NEAR(Statistics::CalcDistributionAverage(one, 0, 1, 1e-10, 0, 10), 0.5, 1e-12);
  EXPECT_NEAR(Statistics::CalcDistributionSqAverage(one, 0, 1, 1e-10, 0, 10), 1.0 / 3, 1e-12);
}

TEST(Statistics, TrapezoidMoments) {
  // For the density 2x on [0, 1] the mean is 2/3 and the variance 1/2 - 4/9 = 1/18. Trapezoids are
  // exact for the straight line itself but not for the moment integrands, hence the looser
  // tolerances.
  Function ramp([](double x) { return 2 * x; }, 0.5, false);
  double area = 0, average = 0, variance = 0;
  Statistics::CalcProbabilityDensityAmounts(area, average, variance, ramp, 0, 1, 1001);
  EXPECT_NEAR(area, 1, 1e-12);
  EXPECT_NEAR(average, 2.0 / 3, 1e-6);
  EXPECT_NEAR(variance, 1.0 / 18, 1e-6);
}

TEST(Histogram, IgnoresEmptyCountsAndKeepsEqualCentresApart) {
  Histogram histogram;
  // Counts of zero or less add no entry; the two adds at centre 2 stay separate, in insertion
  // order.
  histogram.Add(1, 0);
  histogram.Add(1, -3);
  histogram.Add(2, 1);
  histogram.Add(2, 3);
  ASSERT_EQ(histogram.Entries().size(), 2u);
  EXPECT_EQ(histogram.Entries()[1].count, 3);
}

TEST(Histogram, Moments) {
  Histogram histogram;
  histogram.Add(1, 1);
  histogram.Add(2, 2);
  histogram.Add(4, 1);
  double min = 0, max = 0, average = 0, variance = 0;
  histogram.CalcMinMax(min, max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 4);
  EXPECT_EQ(histogram.CalcAverage(), 2.25);
  histogram.CalcAverageAndVariance(average, variance);
  EXPECT_EQ(average, 2.25);
  // Squared deviations from 2.25, weighted by count and divided by the total count of 4, not by 4
  // - 1.
  EXPECT_DOUBLE_EQ(variance, (1.5625 + 2 * 0.0625 + 3.0625) / 4);
  histogram.CalcLogAverageAndVariance(average, variance);
  // ln 1 is 0, so the centre 1 adds nothing to the sum and the average comes to ln 2.
  double la = (2 * std::log(2.0) + std::log(4.0)) / 4;
  EXPECT_DOUBLE_EQ(average, la);
  EXPECT_DOUBLE_EQ(variance, (la * la + 2 * std::pow(std::log(2.0) - la, 2) + std::pow(std::log(4.0) - la, 2)) / 4);
}

TEST(Histogram, LogMomentsNeedPositiveCentres) {
  Histogram histogram;
  // A valid centre comes first, so the check has to look beyond the first entry.
  histogram.Add(2, 1);
  histogram.Add(-1, 1);
  double average = 0, variance = 0;
  try {
    histogram.CalcLogAverageAndVariance(average, variance);
    FAIL() << "expected an error";
  } catch (const StatisticsError& error) {
    EXPECT_EQ(std::string(error.what()), "binCenter must be positive.");
  }
}

TEST(Histogram, EmptyGivesNaN) {
  Histogram histogram;
  // Zeros here show that the outputs are overwritten with NaN, not left alone.
  double average = 0, variance = 0;
  EXPECT_TRUE(std::isnan(histogram.CalcAverage()));
  histogram.CalcAverageAndVariance(average, variance);
  EXPECT_TRUE(std::isnan(average));
  EXPECT_TRUE(std::isnan(variance));
}

class CsvDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed and test name keep the directories of different tests apart. Clearing it first matters
    // because a previous run that was cut short may have left files.
    dir_ = testsupport::ProcessTempDir() /
           ("statistics_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string Read(const std::filesystem::path& path) {
    // Binary mode keeps line endings untranslated, so the comparison covers the exact bytes.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

TEST_F(CsvDump, FunctionsGoToTheGivenFile) {
  Function x([](double v) { return v; }, 0, false);
  Function twice([](double v) { return 2 * v; }, 0, false);
  auto path = dir_ / "functions.csv";
  // Three samples include both ends: 0, 0.5 and 1. Each row holds x and then the two function
  // values.
  ASSERT_TRUE(Statistics::DumpFunctions(x, twice, 0, 1, 3, path.string()));
  EXPECT_EQ(Read(path), "0, 0, 0\n0.5, 0.5, 1\n1, 1, 2\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv"));
}

TEST_F(CsvDump, PositiveDistributionsOneColumnPerFunction) {
  Function x([](double v) { return v; }, 0, true);
  Function square([](double v) { return v * v; }, 0, true);
  auto path = dir_ / "distributions.csv";
  // Rows start at the offset 0.25 and advance by 0.5; the count of 3 fixes the end, at 1.25.
  ASSERT_TRUE(Statistics::DumpPositiveDistributionsToCsv({&x, &square}, 3, 0.5, path.string(), 0.25));
  EXPECT_EQ(Read(path), "0.25, 0.25, 0.0625\n0.75, 0.75, 0.5625\n1.25, 1.25, 1.5625\n");
}

TEST_F(CsvDump, UnwritablePathIsReportedNotThrown) {
  LogCapture log;
  Function x([](double v) { return v; }, 0, false);
  // The parent folders do not exist and are not created for the caller, so opening fails. Each
  // call returns false and logs one line.
  auto path = dir_ / "missing" / "folder" / "out.csv";
  EXPECT_FALSE(Statistics::DumpFunctions(x, x, 0, 1, 2, path.string()));
  EXPECT_FALSE(Statistics::DumpPositiveDistributionsToCsv({&x}, 2, 1, path.string(), 0));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.lines[0].text.find(path.string()), std::string::npos);
}

}  // namespace
