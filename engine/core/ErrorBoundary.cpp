/*
 * Turns the exception being handled into a log entry made of its type name, its message and where
 * it was caught, with a stack text.
 */
#include "engine/core/ErrorBoundary.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {
namespace {

std::string CurrentExceptionTypeName() {
#ifdef __EMSCRIPTEN__
  // Emscripten's exception runtime cannot name the exception in flight; a
  // standard exception names its own type.
  const std::type_info* type = nullptr;
  try {
    throw;
  } catch (const std::exception& e) {
    type = &typeid(e);
  } catch (...) {
  }
#else
  const std::type_info* type = abi::__cxa_current_exception_type();
#endif
  if (!type) return "exception";
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter; if it fails,
  // the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

}  // namespace

void ReportCurrentException(const Object* who, std::string_view what) {
  std::string message;
  try {
    // A bare throw raises the exception in flight again so the handlers can sort it by type; with
    // none in flight the program terminates.
    throw;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  std::string text = CurrentExceptionTypeName();
  text.append(": ").append(message);
  std::string stack("  in ");
  stack.append(what);
  if (who) stack.append(" of ").append(who->DescribeForLog());
  stack.append("\n").append(CurrentStackText(2));
  Log::Exception(text, stack);
}

}  // namespace engine
