#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace Vexlo::HyperCasual {

/// Text forms of vectors for logs and debug overlays, each component written
/// with a numeric format: "F2" (fixed, two decimals), "E3" (exponent), "G"
/// (shortest round-trip text), "N1" (fixed with thousands separators), or ""
/// (the same as "G"). An unknown format throws std::invalid_argument.
class LunaSupport {
 public:
  static std::string ToString(const engine::Vector2& v, std::string_view format);
  static std::string ToString(const engine::Vector3& v, std::string_view format);
  /// Components in the order x, y, z, w.
  static std::string ToString(const engine::Quaternion& q, std::string_view format);
  /// One number in `format`.
  static std::string FormatNumber(float value, std::string_view format);
};

}  // namespace Vexlo::HyperCasual
