/*
 * Seeds the generator, draws integers from a range and reports the rounding failure that the
 * inline NextDouble detects. NextDouble and Range both advance the one state x through Update, so
 * the order of calls decides which value each gets.
 */
#include "kit/statistics/Rand64.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "kit/statistics/NumberText.h"
#include "kit/statistics/StatisticsError.h"

namespace Vexlo::Statistics {
namespace {

std::uint64_t ClockTicks() {
  auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  auto state = static_cast<std::uint64_t>(ticks);
  // Two generators seeded within the same tick start from equal states and give the same sequence.
  return state != 0 ? state : 1;
}

}  // namespace

Rand64::Rand64() : x(ClockTicks()) {}

Rand64::Rand64(std::int64_t seed) : x(seed != 0 ? static_cast<std::uint64_t>(seed) : ClockTicks()) {}

void Rand64::ThrowRoundingError(double r) const {
  // Update has already run, so the message shows the state that produced r, not the one before it.
  throw StatisticsError("Rand64.NextDouble() : BAKANA: x=" + std::to_string(x) + " r=" + ToText(r));
}

std::uint64_t Rand64::Range(std::uint64_t min, std::uint64_t maxExclusive) {
  // An empty range would divide by zero, a reversed one would wrap past maxExclusive.
  if (maxExclusive <= min)
    throw std::invalid_argument("Rand64.Range: maxExclusive " + std::to_string(maxExclusive) +
                                " must be greater than min " + std::to_string(min));
  // Runs after the check, so a rejected call leaves the sequence where it was.
  Update();
  // With min 10 and maxExclusive 13, a state of 8 gives 10 + 8 % 3 = 12.
  return min + x % (maxExclusive - min);
}

void Rand64::Test() {
  constexpr int kBins = 100000;
  Rand64 random;
  std::vector<int> bins(kBins, 0);
  double sum = 0;
  for (int i = 0; i < kBins; ++i) {
    double r = random.NextDouble();
    sum += r;
    // r·kBins can round up to kBins for r just below 1.
    auto bin = static_cast<std::size_t>(r * kBins);
    ++bins[bin < bins.size() ? bin : bins.size() - 1];
  }
  // Uniform draws into as many bins leave a share of about 1/e empty, so filled should come out
  // near 63200.
  int filled = 0;
  for (int count : bins) filled += count > 0 ? 1 : 0;
  engine::Log::Info("Average: " + ToText(sum / kBins) + " filled=" + std::to_string(filled));
}

}  // namespace Vexlo::Statistics
