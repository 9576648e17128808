/*
 * Turns stored group texts such as "speed_2" into typed settings. A lookup takes a slot by index,
 * checks that it starts with the expected prefix and cuts that off, so a slot holding another
 * test's text counts as unassigned. The entry overloads get there through Assigned, the index
 * overloads call TryGetTestGroupStringValue directly, and typed results then pass through ToBool,
 * ToInt or ToFloat. Missing or malformed text leads to a fallback value rather than an error.
 */
#include "kit/abtest/AbTestValueList.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Vexlo::HyperCasual {
namespace {

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Strips one leading "+", which C-style parsing refuses but people write.
bool StripPlus(std::string_view& text) {
  // Text without a plus passes unchanged, empty text included, so callers test for emptiness
  // themselves.
  if (text.empty() || text.front() != '+') return true;
  text.remove_prefix(1);
  // Refuses a lone "+" and a second sign: without this, "+-5" would become "-5" and parse as a
  // number.
  return !text.empty() && text.front() != '-' && text.front() != '+';
}

}  // namespace

std::optional<std::string> AbTestValueList::GetTestGroupRawValue(int index) const {
  if (!values_ || index < 0 || static_cast<std::size_t>(index) >= values_->size()) return std::nullopt;
  return (*values_)[static_cast<std::size_t>(index)];
}

bool AbTestValueList::TryGetTestGroupStringValue(std::optional<std::string>& value, int index,
                                                 const std::string& prefix) const {
  value.reset();
  auto raw = GetTestGroupRawValue(index);
  if (!raw) return false;
  std::string head = prefix + "_";
  // The underscore is part of the match: prefix "speed" accepts "speed_2" and yields "2", but
  // rejects "speedy_2". A slot shorter than the head compares unequal, and "speed_" matches with
  // an empty value.
  if (raw->compare(0, head.size(), head) != 0) return false;
  value = raw->substr(head.size());
  return true;
}

std::optional<std::string> AbTestValueList::Assigned(const AbTestEntry* entry) const {
  std::optional<std::string> value;
  if (entry) TryGetTestGroupStringValue(value, entry->index, entry->prefix);
  return value;
}

bool AbTestValueList::HasTestGroupValue(const AbTestEntry* entry) const { return Assigned(entry).has_value(); }

std::string AbTestValueList::GetTestGroupStringValue(int index, const std::string& prefix,
                                                     const std::string& defaultValue) const {
  std::optional<std::string> value;
  return TryGetTestGroupStringValue(value, index, prefix) ? *value : defaultValue;
}

std::string AbTestValueList::GetTestGroupStringValue(const AbTestEntry* entry) const {
  if (auto value = Assigned(entry)) return *value;
  if (!entry || entry->values.empty()) return {};
  return entry->values.front();
}

std::string AbTestValueList::GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const {
  auto value = Assigned(entry);
  return value ? *value : defaultValue;
}

bool AbTestValueList::GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const {
  std::optional<std::string> value;
  TryGetTestGroupStringValue(value, index, prefix);
  // Empty text stands for "not assigned" here, and ToBool answers it with the default; the int and
  // float getters rely on the same convention. The temporary string lives until the call returns,
  // long enough for the view.
  return ToBool(value.value_or(""), defaultValue);
}
bool AbTestValueList::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
  return ToBool(Assigned(entry).value_or(""), defaultValue);
}
bool AbTestValueList::GetTestGroupBoolValue(const AbTestEntry* entry) const {
  return ToBool(GetTestGroupStringValue(entry), false);
}

int AbTestValueList::GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const {
  std::optional<std::string> value;
  TryGetTestGroupStringValue(value, index, prefix);
  return ToInt(value.value_or(""), defaultValue);
}
int AbTestValueList::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
  return ToInt(Assigned(entry).value_or(""), defaultValue);
}
int AbTestValueList::GetTestGroupIntValue(const AbTestEntry* entry) const {
  // The 0 applies only when the chosen text does not parse. An unassigned test uses its first
  // declared value, but an assigned, unreadable one does not go back to it.
  return ToInt(GetTestGroupStringValue(entry), 0);
}

float AbTestValueList::GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const {
  std::optional<std::string> value;
  TryGetTestGroupStringValue(value, index, prefix);
  return ToFloat(value.value_or(""), defaultValue);
}
float AbTestValueList::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
  return ToFloat(Assigned(entry).value_or(""), defaultValue);
}
float AbTestValueList::GetTestGroupFloatValue(const AbTestEntry* entry) const {
  return ToFloat(GetTestGroupStringValue(entry), 0.0f);
}

// Unlike the numeric parsers this does not trim, so " on" gives the default.
bool AbTestValueList::ToBool(std::string_view value, bool defaultValue) {
  if (value.empty()) return defaultValue;
  std::string lower(value);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "on") return true;
  if (lower == "off") return false;
  return defaultValue;
}

int AbTestValueList::ToInt(std::string_view value, int defaultValue) {
  value = Trim(value);
  if (!StripPlus(value) || value.empty()) return defaultValue;
  int result = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result, 10);
  // Both checks matter: "3000000000" does not fit a 32-bit int and sets the error, while "12px"
  // parses as 12 but stops before the end.
  if (error != std::errc{} || end != value.data() + value.size()) return defaultValue;
  return result;
}

float AbTestValueList::ToFloat(std::string_view value, float defaultValue) {
  value = Trim(value);
  if (!StripPlus(value) || value.empty()) return defaultValue;
  float result = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", hence the finite check. "1e3" gives 1000, while "1,5"
  // stops at the comma and gives the default.
  if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(result)) return defaultValue;
  return result;
}

}  // namespace Vexlo::HyperCasual
