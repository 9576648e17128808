#include "engine/core/Reflection.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

std::string ReadContext::Where() const {
  if (!overrideWhere_.empty()) return overrideWhere_;
  std::string where;
  for (auto& part : path_) {
    if (!where.empty() && part[0] != '[') where += '.';
    where += part;
  }
  return where;
}

void ReadContext::Fail(const std::string& message) {
  std::string where = Where();
  std::string text = file_.empty() ? std::string() : file_;
  if (!where.empty()) text += (text.empty() ? "" : ": ") + where;
  errors_.push_back(text.empty() ? message : text + ": " + message);
}

void ReadContext::RunFixups() {
  auto fixups = std::move(fixups_);
  fixups_.clear();
  Resolver saved = resolver_;
  for (auto& fixup : fixups) {
    overrideWhere_ = fixup.where;
    resolver_ = fixup.resolver;
    fixup.run(*this);
  }
  resolver_ = saved;
  overrideWhere_.clear();
}

std::vector<std::string> FieldReader::Unknown(std::initializer_list<const char*> allowed) const {
  std::vector<std::string> unknown;
  for (auto& [key, value] : in_.items()) {
    bool found = false;
    for (const auto& name : known_) found = found || key == name;
    for (auto* name : allowed) found = found || key == name;
    if (!found) unknown.push_back(key);
  }
  return unknown;
}

namespace detail {

void WriteFloat(Json& out, double value, bool isFloat) {
  if (!std::isfinite(value)) {
    // JSON has no NaN or infinity; a stored record must still read back,
    // and an overflow keeps its sign and size as well as a number can.
    double largest = isFloat ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
    out = std::isnan(value) ? 0.0 : std::copysign(largest, value);
    return;
  }
  if (isFloat) {
    // The shortest text that reads back as the same float, so stored
    // records stay readable ("0.1", not "0.10000000149011612").
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    double shortest = 0;
    std::from_chars(buffer, result.ptr, shortest);
    out = shortest;
  } else {
    out = value;
  }
}

}  // namespace detail
}  // namespace engine
