#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace engine {

class Object;

/// Logs the exception in flight at the exception level, naming where it was
/// caught (`what`, e.g. "Update") and on which object. Call only from a catch block.
void ReportCurrentException(const Object* who, std::string_view what);

/// Every engine callback, routine step and UI event runs through here: an
/// exception becomes a log line and the caller goes on. Returns false when one was caught.
template <class F>
bool Guarded(const Object* who, std::string_view what, F&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    ReportCurrentException(who, what);
    return false;
  }
}

}  // namespace engine
