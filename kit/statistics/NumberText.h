#pragma once
#include <string>

namespace Vexlo::Statistics {

/// Shortest text that reads back as the same double ("0.1", "1e-06", "inf", "nan").
std::string ToText(double value);

}  // namespace Vexlo::Statistics
