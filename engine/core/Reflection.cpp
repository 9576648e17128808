/*
 * Builds error locations, runs postponed reference work and matches JSON members to reflected
 * fields. ReadMember keeps the field's name on the path during its read, so a message from Fail
 * says where it arose. Unknown compares against the names ReadMember has gathered, so it must run
 * after the fields are visited.
 */
#include "engine/core/Json.h"

namespace engine {

std::string ReadContext::Where() const {
  if (!overrideWhere_.empty()) return overrideWhere_;
  std::string where;
  // List indices attach without a dot: the parts items, [2] and name give items[2].name.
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
  // Moving the list out first lets a running fixup defer another one without changing the vector
  // being iterated; the new one waits for the next call.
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

void FieldReader::FailOnUnknown(std::initializer_list<const char*> allowed) {
  for (auto& name : Unknown(allowed)) ctx_.Fail("unknown field \"" + name + "\"");
}

void FieldReader::ReadMember(const char* name, void* field, ReadFn read) {
  known_.push_back(name);
  const Json* member = json::Find(in_, name);
  if (!member) return;
  ctx_.Push(name);
  read(*this, *member, field);
  ctx_.Pop();
}

}  // namespace engine
