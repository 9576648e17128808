#pragma once
#include <stdexcept>
#include <string>

namespace Vexlo::Statistics {

/// Thrown by the statistics toolkit when an input makes a result meaningless
/// (a NaN density, a non-positive bin centre, a generator rounding case).
class StatisticsError : public std::runtime_error {
 public:
  explicit StatisticsError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Vexlo::Statistics
