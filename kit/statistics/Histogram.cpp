/*
 * Collects weighted bin centres and derives their range, mean and variance, either on the values
 * or on their logarithms. Results are recomputed from the entries on each call, with the mean
 * found in a first pass and the variance in a second.
 */
#include "kit/statistics/Histogram.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "kit/statistics/StatisticsError.h"

namespace Vexlo::Statistics {

void Histogram::Add(double binCenter, int count) {
  // Keeping only positive counts means the total is zero only when there are no entries.
  if (count <= 0) return;
  entries.push_back({binCenter, count});
}

double Histogram::TotalCount() const {
  // Summed wide so that many large counts cannot overflow.
  std::int64_t total = 0;
  for (const auto& entry : entries) total += entry.count;
  return static_cast<double>(total);
}

void Histogram::CalcMinMax(double& min, double& max) const {
  // Starting with the ends reversed lets the first entry set both; an empty histogram leaves min
  // above max.
  min = std::numeric_limits<double>::max();
  max = -std::numeric_limits<double>::max();
  for (const auto& entry : entries) {
    if (entry.binCenter < min) min = entry.binCenter;
    if (entry.binCenter > max) max = entry.binCenter;
  }
}

double Histogram::CalcAverage() const {
  double sum = 0;
  for (const auto& entry : entries) sum += entry.count * entry.binCenter;
  return sum / TotalCount();
}

void Histogram::CalcAverageAndVariance(double& average, double& variance) const {
  double total = TotalCount();
  average = CalcAverage();
  double sum = 0;
  for (const auto& entry : entries) {
    double d = entry.binCenter - average;
    sum += entry.count * d * d;
  }
  // Divides by the full count, not count - 1. Centres 1 and 3, counted once each, give mean 2 and
  // variance 1.
  variance = sum / total;
}

void Histogram::CalcLogAverageAndVariance(double& average, double& variance) const {
  double total = TotalCount();
  double sum = 0;
  for (const auto& entry : entries) {
    // Checked before either output is written, so a throw leaves average and variance untouched.
    if (entry.binCenter <= 0) throw StatisticsError("binCenter must be positive.");
    sum += entry.count * std::log(entry.binCenter);
  }
  average = sum / total;
  double sqSum = 0;
  for (const auto& entry : entries) {
    double d = std::log(entry.binCenter) - average;
    sqSum += entry.count * d * d;
  }
  variance = sqSum / total;
}

}  // namespace Vexlo::Statistics
