/*
 * Formats doubles with std::to_chars, whose output ignores the locale and ends at result.ptr
 * without a terminating null.
 */
#include "kit/statistics/NumberText.h"

#include <charconv>

namespace Vexlo::Statistics {

std::string ToText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace Vexlo::Statistics
