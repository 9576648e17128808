#pragma once
#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace engine {

/// A number from `lowest` to `highest`. CLI11's own range checks let "nan"
/// through (every comparison with it is false), and a NaN frame time or
/// screen density freezes the game, so this one also wants a finite number.
inline CLI::Validator FiniteIn(double lowest, double highest) {
  std::string range = fmt::format("from {} to {}", lowest, highest);
  return CLI::Validator(
      [lowest, highest, range](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value)) return "expected a number " + range;
        if (value < lowest || value > highest) return "expected a number " + range + ", got " + text;
        return {};
      },
      "FLOAT " + range);
}

}  // namespace engine
