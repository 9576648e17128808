/*
 * Writes floats, alone or as the bracketed components of a vector or quaternion, from a format of
 * one letter and an optional precision. The ToString overloads pass each component to
 * FormatNumber, which parses the format and lets fmt do the rounding. For 'N' the rounded text
 * then goes through GroupThousands.
 */
#include "kit/debug/LunaSupport.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace Vexlo::HyperCasual {

namespace {

// Takes text already in fixed notation and puts a comma wherever a multiple of three integer
// digits remains: "-1234567.50" becomes "-1,234,567.50". Sign and fraction are copied unchanged.
std::string GroupThousands(const std::string& fixed) {
  std::size_t start = fixed[0] == '-' ? 1 : 0;
  std::size_t point = fixed.find('.');
  std::size_t intEnd = point == std::string::npos ? fixed.size() : point;
  std::string out = fixed.substr(0, start);
  for (std::size_t i = start; i < intEnd; ++i) {
    out.push_back(fixed[i]);
    std::size_t left = intEnd - i - 1;
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
  out += fixed.substr(intEnd);
  return out;
}

}  // namespace

std::string LunaSupport::FormatNumber(float value, std::string_view format) {
  if (format.empty()) return fmt::format("{}", value);
  char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
  std::string_view digitsText = format.substr(1);
  // -1 marks a missing precision, so each kind can choose its own default.
  int digits = -1;
  if (!digitsText.empty()) {
    auto r = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), digits);
    // The end pointer check rejects trailing text such as "F2x"; the sign check is needed because
    // from_chars accepts "-1".
    if (r.ec != std::errc{} || r.ptr != digitsText.data() + digitsText.size() || digits < 0 || digits > 99) {
      throw std::invalid_argument("LunaSupport: bad number format \"" + std::string(format) + "\"");
    }
  }
  switch (kind) {
    case 'F':
      return fmt::format("{:.{}f}", value, digits < 0 ? 2 : digits);
    case 'N':
      return GroupThousands(fmt::format("{:.{}f}", value, digits < 0 ? 2 : digits));
    case 'E':
      return fmt::format("{:.{}E}", value, digits < 0 ? 6 : digits);
    case 'G':
      // "G0" behaves like "G"; "G3" keeps three significant digits, so 1234.5 becomes 1.23E+03.
      return digits <= 0 ? fmt::format("{}", value) : fmt::format("{:.{}G}", value, digits);
    default:
      throw std::invalid_argument("LunaSupport: bad number format \"" + std::string(format) + "\"");
  }
}

std::string LunaSupport::ToString(const engine::Vector2& v, std::string_view format) {
  return fmt::format("({}, {})", FormatNumber(v.x, format), FormatNumber(v.y, format));
}

std::string LunaSupport::ToString(const engine::Vector3& v, std::string_view format) {
  return fmt::format("({}, {}, {})", FormatNumber(v.x, format), FormatNumber(v.y, format), FormatNumber(v.z, format));
}

std::string LunaSupport::ToString(const engine::Quaternion& q, std::string_view format) {
  return fmt::format("({}, {}, {}, {})", FormatNumber(q.x, format), FormatNumber(q.y, format),
                     FormatNumber(q.z, format), FormatNumber(q.w, format));
}

}  // namespace Vexlo::HyperCasual
