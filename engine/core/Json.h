#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

/// The JSON library itself, for code that builds, walks, parses or prints
/// JSON values. Declaring reflected fields, registering components and
/// reading or writing records need only Reflection.h.
namespace engine::detail {
/// Writes `value` as a JSON number; a float in the shortest text that reads back the same.
void WriteFloat(Json& out, double value, bool isFloat);
}  // namespace engine::detail
