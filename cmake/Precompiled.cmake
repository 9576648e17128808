# Precompiled headers: the standard library and the third-party headers that
# nearly every file reaches, parsed once per group of targets instead of once
# per file. Never our own headers: touching one would rebuild the precompiled
# header and, after it, every file of every target that uses it.
#
# The fuzz build (Clang) and the browser build compile the layers without
# them, so a file that leans on the precompiled header for an include it does
# not name still fails a build that CI runs. Debug builds (the sanitizer ones
# among them) go without too: there GCC 12 compiles stb_image's SSE shifts
# against the precompiled intrinsics and rejects them, and the test sources
# get a build that checks their includes.
if(EMSCRIPTEN OR FARTGAME_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(pch_default OFF)
else()
  set(pch_default ON)
endif()
option(FARTGAME_PCH "Precompile the standard and third-party headers" ${pch_default})

set(FARTGAME_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <coroutine> <cstddef> <cstdint> <deque> <filesystem> <fstream>
  <functional> <limits> <map> <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view>
  <unordered_map> <utility> <variant> <vector>
  <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)

# fartgame_precompile(target [HEADERS extra...] | REUSE_FROM owner)
# Targets whose compile flags match share one precompiled header (REUSE_FROM);
# a group with other flags (optimisation, position-independence) has its own.
function(fartgame_precompile target)
  cmake_parse_arguments(arg "" "REUSE_FROM" "HEADERS" ${ARGN})
  if(NOT FARTGAME_PCH)
    return()
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${FARTGAME_PCH_HEADERS} ${arg_HEADERS})
  endif()
endfunction()
