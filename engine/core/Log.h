#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Information = 0, Warning = 1, Error = 2, Exception = 3 };

/// The engine's log. Everything runs on the main thread, so subscribers are
/// called synchronously, in subscription order, for every line at any level.
class Log {
 public:
  using Subscriber = std::function<void(const std::string& text, const std::string& stack, LogLevel level)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  /// `stack` is the stack text of where the exception was caught.
  static void Exception(std::string_view text, std::string_view stack);
  static void Write(LogLevel level, std::string_view text, std::string_view stack = {});

  /// Returns an id for Unsubscribe. Made while an engine runs, a subscription
  /// hears that engine's lines and ends with it; made while none runs, it
  /// hears every line of the process.
  static std::uint64_t Subscribe(Subscriber subscriber);
  static void Unsubscribe(std::uint64_t id);

  /// Lines below this level are not printed to stderr; the file and subscribers still get them.
  static void SetMinimumPrintedLevel(LogLevel level);
  static LogLevel MinimumPrintedLevel();
  /// Appends every line to this file; an empty path closes it. A file that
  /// grows past the rotation size becomes "<path>.1" (older ones move up).
  static void SetFile(const std::string& path);
  static void SetFileRotation(std::uintmax_t maxBytes, int keptFiles);
  static void SetStderrEnabled(bool enabled);
  /// Prints the counts of lines folded so far. Closing the file does it too.
  static void Flush();

  static std::string_view LevelName(LogLevel level);
  /// Parses "info", "warning", "error", "exception" (or their first letters).
  static bool ParseLevel(std::string_view text, LogLevel& level);
};

/// A best-effort text of the current call stack (function names where the
/// binary exports them), one frame per line.
std::string CurrentStackText(int skipFrames = 1);

}  // namespace engine
