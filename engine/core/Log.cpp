#include "engine/core/Log.h"

#include <cxxabi.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <execinfo.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Services.h"

namespace engine {
namespace {

std::string FormatLine(LogLevel level, std::string_view text, std::string_view stack) {
  std::string line("[");
  line.append(Log::LevelName(level)).append("] ").append(text).append("\n").append(stack);
  return line;
}

/// Folds lines that repeat among the last few printed ones: a game logs the
/// same few lines every frame, and a person (or a disk) needs each of them
/// once, with a count. The count is printed when something new is logged,
/// when the folded lines pile up, and when the log is flushed.
class LineFolder {
 public:
  /// What to print for this line: nothing while it repeats a recent one.
  std::string Take(LogLevel level, std::string_view text, std::string_view stack) {
    std::string line = FormatLine(level, text, stack);
    for (auto& recent : recent_) {
      if (recent.line == line) {
        ++recent.repeats;
        if (++folded_ >= kCountEvery) return Flush();
        return {};
      }
    }
    std::string out = Flush();
    if (recent_.size() == kWindow) recent_.erase(recent_.begin());
    recent_.push_back({line, level, std::string(text), 0});
    return out + line;
  }

  std::string Flush() {
    std::string out;
    for (auto& recent : recent_) {
      if (recent.repeats == 0) continue;
      out += FormatLine(recent.level, "… repeated " + std::to_string(recent.repeats) + " times: " + recent.text, {});
      recent.repeats = 0;
    }
    folded_ = 0;
    return out;
  }

  void Forget() {
    recent_.clear();
    folded_ = 0;
  }

 private:
  static constexpr std::size_t kWindow = 8;
  static constexpr long long kCountEvery = 10000;
  struct Recent {
    std::string line;
    LogLevel level;
    std::string text;
    long long repeats;
  };
  std::vector<Recent> recent_;
  long long folded_ = 0;
};

struct LogFile {
  std::string path;
  std::FILE* handle = nullptr;
  std::uintmax_t size = 0;
  std::uintmax_t maxBytes = 4u << 20;
  int keptFiles = 3;
  LineFolder folder;

  void Open(const std::string& to) {
    path = to;
    handle = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    size = handle ? static_cast<std::uintmax_t>(std::max(0L, std::ftell(handle))) : 0;
  }
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() { Close(); }
  void Close() {
    if (handle) Write(folder.Flush());
    if (handle) std::fclose(handle);
    handle = nullptr;
    folder.Forget();
  }
  void Write(const std::string& text) {
    if (!handle || text.empty()) return;
    std::fputs(text.c_str(), handle);
    std::fflush(handle);
    size += text.size();
    if (size >= maxBytes) Rotate();
  }
  void Rotate() {
    std::fclose(handle);
    handle = nullptr;
    std::error_code ec;
    auto numbered = [&](int n) { return path + "." + std::to_string(n); };
    std::filesystem::remove(numbered(keptFiles), ec);
    for (int n = keptFiles - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
    if (keptFiles > 0) std::filesystem::rename(path, numbered(1), ec);
    else std::filesystem::remove(path, ec);
    handle = std::fopen(path.c_str(), "w");
    size = 0;
  }
};

struct LogState {
  std::vector<std::pair<std::uint64_t, Log::Subscriber>> subscribers;
  LogLevel minimumPrinted = LogLevel::Information;
  bool toStderr = true;
  LineFolder stderrFolder;
  LogFile file;
  int delivering = 0;
};

LogState& State() { return Services::Current().Get<LogState>(); }

// Ids are unique in the process, not per log: a subscriber that outlives its
// engine must not unsubscribe someone else's from the next log.
std::uint64_t NextSubscriptionId() {
  static std::uint64_t next = 1;
  return next++;
}

#ifndef __EMSCRIPTEN__
std::string Demangle(const char* symbolLine) {
  // backtrace_symbols gives "binary(mangled+0x12) [0xaddr]".
  std::string line = symbolLine;
  auto open = line.find('(');
  auto plus = line.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
  std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !name) return line;
  return std::string(name.get());
}

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser's own trace of the wasm and script frames, names demangled.
std::string CurrentStackText(int skipFrames) {
  const int flags = EM_LOG_C_STACK | EM_LOG_DEMANGLE | EM_LOG_NO_PATHS;
  int size = emscripten_get_callstack(flags, nullptr, 0);
  if (size <= 0) return {};
  std::string trace(static_cast<std::size_t>(size), '\0');
  emscripten_get_callstack(flags, trace.data(), size);
  trace.resize(trace.find('\0') == std::string::npos ? trace.size() : trace.find('\0'));
  std::string text;
  std::size_t at = 0;
  // The first line is the call into the trace itself.
  for (int line = 0; at < trace.size(); ++line) {
    std::size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    if (line > skipFrames && end > at) text += "  " + trace.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return text;
}
#else
std::string CurrentStackText(int skipFrames) {
  void* frames[48];
  int count = backtrace(frames, 48);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::string text;
  for (int i = skipFrames; i < count && symbols; ++i) {
    text += "  at ";
    text += Demangle(symbols.get()[i]);
    text += '\n';
  }
  return text;
}
#endif

std::string_view Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Information: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
  }
  return "info";
}

bool Log::ParseLevel(std::string_view text, LogLevel& level) {
  for (auto candidate : {LogLevel::Information, LogLevel::Warning, LogLevel::Error, LogLevel::Exception}) {
    auto name = LevelName(candidate);
    if (text == name || (text.size() == 1 && text[0] == name[0]) || (candidate == LogLevel::Information && text == "information")) {
      level = candidate;
      return true;
    }
  }
  return false;
}

void Log::Write(LogLevel level, std::string_view text, std::string_view stack) {
  auto& state = State();
  if (state.toStderr && level >= state.minimumPrinted) {
    std::string out = state.stderrFolder.Take(level, text, stack);
    if (!out.empty()) std::fputs(out.c_str(), stderr);
  }
  if (state.file.handle) state.file.Write(state.file.folder.Take(level, text, stack));
  // A subscriber that logs must not recurse without end.
  if (state.delivering > 4) return;
  ++state.delivering;
  std::string textCopy(text), stackCopy(stack);
  auto subscribers = state.subscribers;
  // Subscribers made while no engine ran (a tool's or a test's capture) hear
  // every engine's lines too, ahead of the engine's own: they came first.
  if (LogState& idle = Services::Idle().Get<LogState>(); &idle != &state) {
    subscribers.insert(subscribers.begin(), idle.subscribers.begin(), idle.subscribers.end());
  }
  for (auto& [id, subscriber] : subscribers) {
    try {
      subscriber(textCopy, stackCopy, level);
    } catch (...) {
      // A failing subscriber must not take the others down with it.
    }
  }
  --state.delivering;
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text, std::string_view stack) { Write(LogLevel::Exception, text, stack); }

std::uint64_t Log::Subscribe(Subscriber subscriber) {
  auto id = NextSubscriptionId();
  State().subscribers.emplace_back(id, std::move(subscriber));
  return id;
}

void Log::Unsubscribe(std::uint64_t id) {
  auto made = [id](auto& entry) { return entry.first == id; };
  std::erase_if(State().subscribers, made);
  std::erase_if(Services::Idle().Get<LogState>().subscribers, made);
}

void Log::SetMinimumPrintedLevel(LogLevel level) { State().minimumPrinted = level; }
LogLevel Log::MinimumPrintedLevel() { return State().minimumPrinted; }

void Log::SetStderrEnabled(bool enabled) {
  auto& state = State();
  if (!enabled) Flush();
  state.toStderr = enabled;
}

void Log::SetFile(const std::string& path) {
  auto& state = State();
  state.file.Close();
  state.file.Open(path);
}

void Log::SetFileRotation(std::uintmax_t maxBytes, int keptFiles) {
  auto& file = State().file;
  file.maxBytes = std::max<std::uintmax_t>(maxBytes, 1);
  file.keptFiles = std::max(keptFiles, 0);
}

void Log::Flush() {
  auto& state = State();
  std::string out = state.stderrFolder.Flush();
  if (state.toStderr && !out.empty()) std::fputs(out.c_str(), stderr);
  state.file.Write(state.file.folder.Flush());
}

}  // namespace engine
