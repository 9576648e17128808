#pragma once
#include <vector>

namespace Vexlo::Statistics {

struct HistogramEntry {
  double binCenter = 0;
  int count = 0;
};

/// Counted bin centres; entries with equal centres are kept apart, in the order added.
/// The averages of an empty histogram are NaN.
class Histogram {
 public:
  /// Ignored when count <= 0.
  void Add(double binCenter, int count);

  const std::vector<HistogramEntry>& Entries() const { return entries; }

  void CalcMinMax(double& min, double& max) const;
  double CalcAverage() const;
  void CalcAverageAndVariance(double& average, double& variance) const;
  /// Mean and variance of ln(binCenter); throws StatisticsError for a bin centre <= 0.
  void CalcLogAverageAndVariance(double& average, double& variance) const;

 private:
  double TotalCount() const;

  std::vector<HistogramEntry> entries;
};

}  // namespace Vexlo::Statistics
