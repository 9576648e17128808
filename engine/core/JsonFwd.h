#pragma once
#include <nlohmann/json_fwd.hpp>

namespace engine {
/// The engine's JSON value (members keep their order). Named here without the
/// library, which only code that builds or walks values includes (Json.h).
using Json = nlohmann::ordered_json;
}  // namespace engine
