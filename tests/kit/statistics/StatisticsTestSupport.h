#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "kit/statistics/Rand64.h"

namespace statistics_test {

// The generator's update is a bijection, so any wanted next state can be reached by
// seeding with its preimage.
inline std::uint64_t UndoRightXor(std::uint64_t y, int shift) {
  std::uint64_t x = y;
  for (int i = 0; i <= 64 / shift; ++i) x = y ^ (x >> shift);
  return x;
}

inline std::uint64_t UndoLeftXor(std::uint64_t y, int shift) {
  std::uint64_t x = y;
  for (int i = 0; i <= 64 / shift; ++i) x = y ^ (x << shift);
  return x;
}

inline std::uint64_t PreimageOfUpdate(std::uint64_t next) {
  return UndoRightXor(UndoLeftXor(UndoRightXor(next, 4), 35), 21);
}

/// A generator whose next update lands on `next` (which must not be 0).
inline Vexlo::Statistics::Rand64 RandomReaching(std::uint64_t next) {
  return Vexlo::Statistics::Rand64(static_cast<std::int64_t>(PreimageOfUpdate(next)));
}

/// A generator whose next NextDouble is ticks·2^-64 exactly (for ticks below 2^53 or multiples that convert exactly).
inline Vexlo::Statistics::Rand64 RandomWhoseNextDoubleIs(std::uint64_t ticks) { return RandomReaching(ticks + 1); }

struct LogLine {
  std::string text;
  engine::LogLevel level;
};

/// Collects log lines for the life of the fixture and keeps the chattier ones off stderr.
class LogCapture {
 public:
  LogCapture() : previous_(engine::Log::MinimumPrintedLevel()) {
    engine::Log::SetMinimumPrintedLevel(engine::LogLevel::Exception);
    id_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      lines.push_back({text, level});
    });
  }
  ~LogCapture() {
    engine::Log::Unsubscribe(id_);
    engine::Log::SetMinimumPrintedLevel(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Has(const std::string& text) const {
    for (const auto& line : lines)
      if (line.text == text) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& line : lines)
      if (line.text.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::vector<LogLine> lines;

 private:
  std::uint64_t id_ = 0;
  engine::LogLevel previous_;
};

}  // namespace statistics_test
