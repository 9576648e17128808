#pragma once

namespace Vexlo::Statistics {

class Rand64;

/// Anything that draws a sample with a Rand64.
class IDistribution {
 public:
  virtual ~IDistribution() = default;
  virtual double Sample(Rand64& random) const = 0;
};

}  // namespace Vexlo::Statistics
