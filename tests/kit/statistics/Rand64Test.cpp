/*
 * Checks a 64-bit xor-shift generator through its visible state. Each draw updates the state
 * first; NextDouble then scales the new state minus one by 2^-64, and Range takes the new state
 * modulo the width. Since the update can be inverted, the helpers seed a generator so that its
 * next state is a chosen one, which lets the tests hit exact zero and the rounding edge below 1
 * directly.
 */
#include "kit/statistics/Rand64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <set>
#include <stdexcept>

#include "StatisticsTestSupport.h"
#include "kit/statistics/StatisticsError.h"

using Vexlo::Statistics::Rand64;
using Vexlo::Statistics::StatisticsError;
using namespace statistics_test;

TEST(Rand64, SeedOneWalksTheKnownStates) {
  Rand64 random(1);
  double first = random.NextDouble();
  // From 1, the right shift by 21 adds nothing, the left shift by 35 gives 0x800000001, and the
  // right shift by 4 gives 0x880000001.
  EXPECT_EQ(random.State(), 0x880000001ULL);
  EXPECT_EQ(first, std::ldexp(static_cast<double>(0x880000000ULL), -64));
  random.NextDouble();
  EXPECT_EQ(random.State(), 0x2020088004041ULL);
}

TEST(Rand64, EqualSeedsGiveEqualSequences) {
  Rand64 a(12345), b(12345), c(12346);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    double va = a.NextDouble();
    EXPECT_EQ(va, b.NextDouble());
    differs |= va != c.NextDouble();
    EXPECT_GE(va, 0.0);
    EXPECT_LT(va, 1.0);
  }
  EXPECT_TRUE(differs);
}

TEST(Rand64, SeedZeroTakesTheClockSoTheStateIsNeverZero) {
  Rand64 seeded(0);
  Rand64 fromClock;
  // Shifts and xors turn 0 into 0 again, so a zero state would never change.
  EXPECT_NE(seeded.State(), 0u);
  EXPECT_NE(fromClock.State(), 0u);
  EXPECT_NO_THROW(seeded.NextDouble());
}

TEST(Rand64, NegativeSeedsUseTheirBits) {
  Rand64 random(-1);
  EXPECT_EQ(random.State(), std::numeric_limits<std::uint64_t>::max());
}

TEST(Rand64, RangeOfOneValueAlwaysGivesMin) {
  Rand64 random(7);
  // The upper bound is exclusive, so 10 is the only possible result.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(random.Range(10, 11), 10u);
}

TEST(Rand64, RangeStaysInsideAndCoversTheInterval) {
  Rand64 random(99);
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 1000; ++i) {
    auto v = random.Range(100, 106);
    ASSERT_GE(v, 100u);
    ASSERT_LT(v, 106u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Rand64, RangeIsTheNextStateModuloTheWidth) {
  Rand64 random(1);
  // The state 0x880000001 is 36507222017, which leaves 17 modulo 1000, so the result is 20.
  EXPECT_EQ(random.Range(3, 3 + 1000), 3 + 0x880000001ULL % 1000);
}

TEST(Rand64, EmptyOrReversedRangeThrowsWithoutAdvancing) {
  Rand64 random(5);
  auto before = random.State();
  EXPECT_THROW(random.Range(5, 5), std::invalid_argument);
  EXPECT_THROW(random.Range(9, 2), std::invalid_argument);
  EXPECT_EQ(random.State(), before);
}

TEST(Rand64, NextDoubleIsTheNewStateLessOneTimesTwoToTheMinus64) {
  Rand64 random(-6148914691236517206);  // 0xAAAA...: states spread over the whole range
  for (int i = 0; i < 100000; ++i) {
    double r = random.NextDouble();
    // The factor is 2^-64. Scaling by a power of two is exact here, so only the conversion to
    // double rounds, and equality is justified.
    ASSERT_EQ(r, static_cast<double>(random.State() - 1) * 5.421010862427522e-20) << "state " << random.State();
  }
}

TEST(Rand64, NextDoubleReachesExactlyZero) {
  // The value is the new state minus one, so exact zero needs a new state of 1.
  Rand64 random = RandomWhoseNextDoubleIs(0);
  EXPECT_EQ(random.NextDouble(), 0.0);
  EXPECT_EQ(random.State(), 1u);
}

struct RoundingCase {
  std::uint64_t nextState;
  bool throws;
  friend std::ostream& operator<<(std::ostream& out, const RoundingCase& c) {
    return out << "next state " << c.nextState << (c.throws ? " throws" : " gives the largest double below 1");
  }
};

class Rand64Rounding : public ::testing::TestWithParam<RoundingCase> {};

// x - 1 rounds to 2^64 from 2^64 - 1024 (a tie, broken to even) upwards.
TEST_P(Rand64Rounding, ThrowsOnlyWhenTheValueRoundsToOne) {
  Rand64 random = RandomReaching(GetParam().nextState);
  if (GetParam().throws) {
    try {
      random.NextDouble();
      FAIL() << "expected a rounding error";
    } catch (const StatisticsError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Rand64.NextDouble() : BAKANA: x=" + std::to_string(GetParam().nextState) + " r=1");
    }
  } else {
    // Just below 1 doubles are 2^-53 apart, so this is the largest value NextDouble may return.
    EXPECT_EQ(random.NextDouble(), 1.0 - std::ldexp(1.0, -53));
  }
}

// The second case is 2^64 - 1023: less one it is the tie at 2^64 - 1024, which rounds up to 2^64.
// The third is one lower and rounds down to 2^64 - 2048; the fourth gives that number exactly.
INSTANTIATE_TEST_SUITE_P(NearTwoToThe64, Rand64Rounding,
                         ::testing::Values(RoundingCase{std::numeric_limits<std::uint64_t>::max(), true},
                                           RoundingCase{std::numeric_limits<std::uint64_t>::max() - 1022, true},
                                           RoundingCase{std::numeric_limits<std::uint64_t>::max() - 1023, false},
                                           RoundingCase{std::numeric_limits<std::uint64_t>::max() - 2046, false}));

TEST(Rand64, SelfTestLogsAnEvenFill) {
  LogCapture log;
  Rand64::Test();
  ASSERT_EQ(log.lines.size(), 1u);
  double average = 0;
  int filled = 0;
  // Requiring two conversions also pins the format of the log line.
  ASSERT_EQ(std::sscanf(log.lines[0].text.c_str(), "Average: %lf filled=%d", &average, &filled), 2) << log.lines[0].text;
  EXPECT_NEAR(average, 0.5, 0.01);
  // 100000 draws into 100000 bins leave about 1 - 1/e of them filled.
  EXPECT_NEAR(filled, 63212, 1000);
}
