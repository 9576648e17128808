#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Log.h"

/// Fuzz targets, each written once for both of its uses: in a libFuzzer
/// binary of its own (`./dev fuzz`), and in the ordinary test run, which
/// replays its seed corpus and every input that once made it fail.
namespace fuzz {

using Target = std::function<void(const std::string& input)>;

inline std::map<std::string, Target>& Targets() {
  static std::map<std::string, Target> targets;
  return targets;
}

struct Registration {
  Registration(const char* name, Target target) { Targets()[name] = std::move(target); }
};

/// What a fuzz run logs is noise on the terminal and slows every execution.
inline void QuietLog() {
  static bool quiet = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
}

}  // namespace fuzz

#define FUZZ_TARGET(name)                                                \
  static void FuzzOne_##name(const std::string& input);                  \
  static fuzz::Registration registration_##name(#name, FuzzOne_##name); \
  static void FuzzOne_##name(const std::string& input)

/// A property every input must keep; a failure is a finding.
#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
